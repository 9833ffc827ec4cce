#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QScreen>
#include <QStyleFactory>

#include <cmath>

#include "app/appPaths.h"
#include "app/logging.h"

void tarvoInitResources();

const char* const kTahomaFiles[2] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};

bool registerFormFonts(const QStringList& files)
{
    for (const QString& file : files) {
        if (!QFile::exists(file))
            continue;
        if (QFontDatabase::addApplicationFont(file) < 0)
            qWarning("font not loaded: %s", qUtf8Printable(file));
    }
    return QFontDatabase().families().contains(QStringLiteral("Tahoma"));
}

QFont formFont(const QFont& systemDefault, bool tahomaAvailable)
{
    QFont font = systemDefault;
    if (tahomaAvailable)
        font.setFamily(QStringLiteral("Tahoma"));
    if (font.pointSize() > kFormPointSize)
        font.setPointSize(kFormPointSize);
    return font;
}

int runProgram(int argc, char* argv[], const MainWindowFactory& makeMainWindow)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    tarvoInitResources();

    // Before the DPI factor, which scales the forms' size like any other.
    app.setFont(formFont(
        app.font(), registerFormFonts({QString::fromLatin1(kTahomaFiles[0]), QString::fromLatin1(kTahomaFiles[1])})));

    if (!QGuiApplication::screens().isEmpty()) {
        const float quotient = float(QGuiApplication::screens().first()->logicalDotsPerInch() / 96.0);
        const double factor = fontFactorForDpiQuotient(quotient);
        QFont font = app.font();
        font.setPointSize(int(font.pointSize() * factor));
        app.setFont(font);
    }

    installRunLog(applicationFolder());

    // Bias and dark libraries of the planner, relative to the working folder.
    for (const char* folder : {"./Bias", "./Black"}) {
        QDir dir(QString::fromLatin1(folder));
        if (!dir.exists())
            QDir().mkpath(QString::fromLatin1(folder));
    }

    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFile qss(QStringLiteral(":/qss/style.qss"));
    if (qss.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = qss.readAll();
        app.setStyleSheet(QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size())))));
        qss.close();
    }

    const std::unique_ptr<QWidget> window = makeMainWindow();
    window->resize(1250, 800);
    window->show();
    return app.exec();
}

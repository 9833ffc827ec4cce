#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

#include "app/appPaths.h"
#include "app/logging.h"

void tarvoInitResources();

constexpr double kReferenceDpi = 96.0;  // logical dots per inch the forms were laid out at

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

QFont formFont(const QFont& systemDefault, bool tahomaAvailable, double logicalDpi)
{
    QFont font = systemDefault;
    if (tahomaAvailable)
        font.setFamily(QStringLiteral("Tahoma"));
    // A default given in pixels (some desktops set one) is held to the forms'
    // size like one in points, so it goes to points on this screen first.
    if (font.pointSize() <= 0 && font.pixelSize() > 0 && logicalDpi > 0)
        font.setPointSize(std::max(1, int(std::lround(font.pixelSize() * 72.0 / logicalDpi))));
    if (font.pointSize() > kFormPointSize)
        font.setPointSize(kFormPointSize);
    return font;
}

QFont dpiScaledFont(const QFont& font, double factor)
{
    QFont scaled = font;
    if (font.pointSize() > 0)
        scaled.setPointSize(int(font.pointSize() * factor));
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(int(font.pixelSize() * factor));
    return scaled;
}

void installProgramStyle(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFile qss(QStringLiteral(":/qss/style.qss"));
    if (qss.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = qss.readAll();
        app.setStyleSheet(QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size())))));
        qss.close();
    }
}

int runProgram(int argc, char* argv[], const MainWindowFactory& makeMainWindow)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    tarvoInitResources();

    const QScreen* screen = QGuiApplication::screens().isEmpty() ? nullptr : QGuiApplication::screens().first();
    const double dpi = screen ? screen->logicalDotsPerInch() : kReferenceDpi;

    // Before the DPI factor, which scales the forms' size like any other.
    app.setFont(
        formFont(app.font(),
                 registerFormFonts({QString::fromLatin1(kTahomaFiles[0]), QString::fromLatin1(kTahomaFiles[1])}), dpi));

    if (screen)
        app.setFont(dpiScaledFont(app.font(), fontFactorForDpiQuotient(float(dpi / kReferenceDpi))));

    installRunLog(applicationFolder());

    // Bias and dark libraries of the planner, relative to the working folder.
    for (const char* folder : {"./Bias", "./Black"}) {
        QDir dir(QString::fromLatin1(folder));
        if (!dir.exists())
            QDir().mkpath(QString::fromLatin1(folder));
    }

    installProgramStyle(app);

    const std::unique_ptr<QWidget> window = makeMainWindow();
    window->resize(1250, 800);
    window->show();
    return app.exec();
}

// Language switching: one installed translation at a time.
#include "window/tarvo.h"
#include "ui_tarvo.h"

#include <QApplication>
#include <QTranslator>

#include "window/mainMenu.h"

// Maps a language code to a compiled translation resource and swaps the application's translator
// for it. The three change slots store their code in ix.Language first, because applyLanguage
// reads it back from there. Codes other than CN and JP fall to English, both in the file choice
// and in the menu check.
QString translationFileFor(const QString& code)
{
    if (code == QLatin1String("CN"))
        return QStringLiteral(":/language/lan_zh_cn.qm");
    if (code == QLatin1String("JP"))
        return QStringLiteral(":/language/lan_ja_jp.qm");
    return QStringLiteral(":/language/lan_en_us.qm");
}

void TARVO::applyLanguage()
{
    // The old translator goes before the new one is loaded, so a failed load leaves no translation
    // installed, while text already on screen stays as it is.
    if (translator) {
        QApplication::removeTranslator(translator);
        delete translator;
    }
    translator = new QTranslator(this);
    if (!translator->load(translationFileFor(ix.Language))) {
        qCritical("translator loaded failure, can not change language");
        return;
    }
    QApplication::installTranslator(translator);
    // This must follow installTranslator, since retranslateUi looks its strings up through the
    // installed translators.
    ui->retranslateUi(this);
    // The form's translation resets the title to the form's own.
    updateWindowsTitle(false);
    ++languageChangeCount;
    emit changeLanguage();
    // The forms' translations put "Start Capture" and "Open Video" back.
    showRecordingAndVideoLabels();
}

void TARVO::changeToEnglish()
{
    ix.Language = QStringLiteral("EN");
    applyLanguage();
}

void TARVO::changeToChinese()
{
    ix.Language = QStringLiteral("CN");
    applyLanguage();
}

void TARVO::changeToJapanese()
{
    ix.Language = QStringLiteral("JP");
    applyLanguage();
}

void TARVO::checkLanguageAction()
{
    if (!mainMenu)
        return;
    if (ix.Language == QLatin1String("CN"))
        mainMenu->actionChinese->setChecked(true);
    else if (ix.Language == QLatin1String("JP"))
        mainMenu->actionJapanese->setChecked(true);
    else
        mainMenu->actionEnglish->setChecked(true);
}

/*
 * Loads the translation file for the stored interface language and installs it on the application.
 */
#include "panels/AppTranslator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/UiConfig.h"

void InstallAppTranslator(QCoreApplication* application, const QString& baseName)
{
    // Without stored settings, or with a language other than "cn", English is chosen.
    const UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    const QString language =
        (ui && ui->GetLanguageName() == QLatin1String("cn")) ? QStringLiteral("cn")
                                                             : QStringLiteral("en");
    // A base name "panels" with the stored language "cn" gives "panels_cn".
    const QString fileName = QStringLiteral("%1_%2").arg(baseName, language);
    const QString folder = GetAppDir() + QStringLiteral("/translations");
    // The application owns an installed translator as its child; one that fails to load is deleted
    // at once.
    auto* translator = new QTranslator(application);
    if (translator->load(fileName, folder)) {
        application->installTranslator(translator);
        return;
    }
    delete translator;
    qWarning() << QStringLiteral("Unable to load app translations %1 from %2.").arg(fileName, folder);
}

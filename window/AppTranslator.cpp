#include "window/AppTranslator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QTranslator>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/UiConfig.h"
#include "panels/WidgetAbout.h"
#include "panels/WidgetBattery.h"
#include "panels/WidgetBugReport.h"
#include "panels/WidgetNetwork.h"
#include "panels/WidgetPushButton.h"
#include "panels/WidgetRemoteControl.h"
#include "panels/WidgetSettings.h"
#include "panels/WidgetVirtualSensor.h"
#include "panels/gps/WidgetGps.h"
#include "uikit/Skin.h"
#include "window/EmulatorUiController.h"
#include "window/toolbar/ToolBarController.h"
#include "window/toolbar/ToolBarWidget.h"
#include "window/toolbar/WindowManagementWidget.h"

namespace {
constexpr char kChinese[] = "cn";
constexpr char kEnglish[] = "en";
constexpr char kTranslationBaseName[] = "emulator";
constexpr char kTranslationsFolder[] = "/translations";
constexpr int kChineseIndex = 1;

template <typename Piece>
void Retranslate(Piece* piece)
{
    if (piece) {
        piece->RetranslateUi();
    }
}

ToolBarController* Toolbar()
{
    ToolBarWidget* host = EmulatorUiController::GetInstance()->GetToolBarWidget();
    return host ? host->GetToolBarController() : nullptr;
}

void RetranslateWindowButtons()
{
    Retranslate(EmulatorUiController::GetInstance()->GetWindowManagementWidget());
}
}  // namespace

QString TranslationsDir()
{
    return GetAppDir() + QLatin1String(kTranslationsFolder);
}

void InstallAppTranslator(QObject* parent, const QString& folder, const QString& baseName)
{
    const UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    const bool chinese = ui && ui->GetLanguageName() == QLatin1String(kChinese);
    InstallAppTranslatorFor(parent, folder, baseName, QLatin1String(chinese ? kChinese : kEnglish));
}

bool InstallAppTranslatorFor(QObject* parent, const QString& folder, const QString& baseName,
                             const QString& language)
{
    const QString fileName = QStringLiteral("%1_%2").arg(baseName, language);
    auto* translator = new QTranslator(parent);
    if (translator->load(fileName, folder)) {
        // Asked before the earlier ones, which still answer the keys it lacks.
        QCoreApplication::installTranslator(translator);
        return true;
    }
    qWarning().noquote()
        << QStringLiteral("Unable to load app translations %1 from %2.").arg(fileName, folder);
    // Never installed, so nothing else holds it.
    delete translator;
    return false;
}

void SwitchLanguage(const QString& folder, int languageIndex)
{
    const QString language = QLatin1String(languageIndex == kChineseIndex ? kChinese : kEnglish);
    InstallAppTranslatorFor(QCoreApplication::instance(), folder,
                            QLatin1String(kTranslationBaseName), language);
    if (UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig()) {
        ui->SetLanguageName(language);
    }
    const Skin* skin = Skin::GetInstance();
    if (skin->IsPhone()) {
        RetranslatePhoneWindows();
    }
    if (skin->IsTv()) {
        RetranslateTvWindows();
    }
    if (skin->IsCar()) {
        RetranslateCarWindows();
    }
    if (skin->IsWearable()) {
        RetranslateWearableWindows();
    }
}

void RetranslatePhoneWindows()
{
    EmulatorUiController* ui = EmulatorUiController::GetInstance();
    if (ToolBarController* toolbar = Toolbar()) {
        toolbar->RetranslatePhoneActions();
    }
    Retranslate(ui->GetNetworkPanel());
    Retranslate(ui->GetSettingsPanel());
    Retranslate(ui->GetGpsWidget());
    Retranslate(ui->GetBatteryWidget());
    Retranslate(ui->GetVirtualSensorPanel());
    Retranslate(ui->GetBugReportPanel());
    Retranslate(ui->GetAboutPanel());
    RetranslateWindowButtons();
}

void RetranslateTvWindows()
{
    EmulatorUiController* ui = EmulatorUiController::GetInstance();
    if (ToolBarController* toolbar = Toolbar()) {
        toolbar->RetranslateTvActions();
    }
    Retranslate(ui->GetRemoteControlPanel());
    Retranslate(ui->GetBugReportPanel());
    Retranslate(ui->GetSettingsPanel());
    Retranslate(ui->GetAboutPanel());
    RetranslateWindowButtons();
}

void RetranslateCarWindows()
{
    EmulatorUiController* ui = EmulatorUiController::GetInstance();
    // The car shows the tv's actions, with their texts.
    if (ToolBarController* toolbar = Toolbar()) {
        toolbar->RetranslateTvActions();
    }
    Retranslate(ui->GetBugReportPanel());
    Retranslate(ui->GetSettingsPanel());
    Retranslate(ui->GetAboutPanel());
    RetranslateWindowButtons();
}

void RetranslateWearableWindows()
{
    EmulatorUiController* ui = EmulatorUiController::GetInstance();
    if (ToolBarController* toolbar = Toolbar()) {
        toolbar->RetranslateWearableActions();
    }
    Retranslate(ui->GetBatteryWidget());
    Retranslate(ui->GetGpsWidget());
    Retranslate(ui->GetNetworkPanel());
    Retranslate(ui->GetVirtualSensorPanel());
    Retranslate(ui->GetBugReportPanel());
    Retranslate(ui->GetSettingsPanel());
    Retranslate(ui->GetAboutPanel());
    Retranslate(ui->GetPushButtonPanel());
    RetranslateWindowButtons();
}

QString SystemDefaultLanguage()
{
    return QLatin1String(QLocale::system().language() == QLocale::Chinese ? kChinese : kEnglish);
}

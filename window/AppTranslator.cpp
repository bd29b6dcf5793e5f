/*
 * Loads a translation file into a new QTranslator, installs it on the application and has the
 * existing pieces re-read their texts. Start-up enters through InstallAppTranslator and a run-time
 * switch through SwitchLanguage; both end in InstallAppTranslatorFor. The installation has to come
 * before the retranslation, because a piece that re-reads its texts gets them from the translators
 * installed at that moment. The forms without pieces fetch them from EmulatorUiController and
 * forward to the forms that take them.
 */
#include "window/AppTranslator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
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

// A QPointer does not match Piece*, so this overload unwraps it. data() is null once the panel is
// destroyed, and the pointer form skips it.
template <typename Piece>
void Retranslate(const QPointer<Piece>& piece)
{
    Retranslate(piece.data());
}

// The tool bar has a separate method for its actions per kind of device, so the caller names the
// one to run.
void RetranslateToolbar(const TranslatedPieces& pieces, void (ToolBarController::*retranslate)())
{
    if (pieces.toolBar) {
        (pieces.toolBar->*retranslate)();
    }
}

// GetInstance() builds the whole composition root, window and panels included, when nothing has
// asked for it before.
TranslatedPieces PiecesOfUiController()
{
    return EmulatorUiController::GetInstance()->GetTranslatedPieces();
}
}  // namespace

QString TranslationsDir()
{
    return GetAppDir() + QLatin1String(kTranslationsFolder);
}

void InstallAppTranslator(QObject* parent, const QString& folder, const QString& baseName)
{
    // A null UI config counts as English, as does any stored name other than "cn".
    const UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    const bool chinese = ui && ui->GetLanguageName() == QLatin1String(kChinese);
    InstallAppTranslatorFor(parent, folder, baseName, QLatin1String(chinese ? kChinese : kEnglish));
}

bool InstallAppTranslatorFor(QObject* parent, const QString& folder, const QString& baseName,
                             const QString& language)
{
    // "emulator" and "cn" give "emulator_cn"; QTranslator::load also tries the name with ".qm"
    // appended.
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

void SwitchLanguage(const QString& folder, int languageIndex, const TranslatedPieces& pieces)
{
    const QString language = QLatin1String(languageIndex == kChineseIndex ? kChinese : kEnglish);
    // The application object is the parent, so the translator outlives this call. The result is
    // not needed: when the load fails, the pieces below re-read their texts from the translators
    // installed earlier.
    InstallAppTranslatorFor(QCoreApplication::instance(), folder,
                            QLatin1String(kTranslationBaseName), language);
    // The same setting that InstallAppTranslator reads.
    if (UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig()) {
        ui->SetLanguageName(language);
    }
    const Skin* skin = Skin::GetInstance();
    // Four separate tests, not a chain: a skin that answers none of them has nothing retranslated.
    if (skin->IsPhone()) {
        RetranslatePhoneWindows(pieces);
    }
    if (skin->IsTv()) {
        RetranslateTvWindows(pieces);
    }
    if (skin->IsCar()) {
        RetranslateCarWindows(pieces);
    }
    if (skin->IsWearable()) {
        RetranslateWearableWindows(pieces);
    }
}

void RetranslatePhoneWindows(const TranslatedPieces& pieces)
{
    RetranslateToolbar(pieces, &ToolBarController::RetranslatePhoneActions);
    Retranslate(pieces.panels.network);
    Retranslate(pieces.panels.settings);
    Retranslate(pieces.panels.gps);
    Retranslate(pieces.panels.battery);
    Retranslate(pieces.panels.virtualSensor);
    Retranslate(pieces.panels.bugReport);
    Retranslate(pieces.panels.about);
    Retranslate(pieces.windowButtons);
}

void RetranslateTvWindows(const TranslatedPieces& pieces)
{
    RetranslateToolbar(pieces, &ToolBarController::RetranslateTvActions);
    Retranslate(pieces.panels.remoteControl);
    Retranslate(pieces.panels.bugReport);
    Retranslate(pieces.panels.settings);
    Retranslate(pieces.panels.about);
    Retranslate(pieces.windowButtons);
}

void RetranslateCarWindows(const TranslatedPieces& pieces)
{
    // The car shows the tv's actions, with their texts.
    RetranslateToolbar(pieces, &ToolBarController::RetranslateTvActions);
    Retranslate(pieces.panels.bugReport);
    Retranslate(pieces.panels.settings);
    Retranslate(pieces.panels.about);
    Retranslate(pieces.windowButtons);
}

void RetranslateWearableWindows(const TranslatedPieces& pieces)
{
    RetranslateToolbar(pieces, &ToolBarController::RetranslateWearableActions);
    Retranslate(pieces.panels.battery);
    Retranslate(pieces.panels.gps);
    Retranslate(pieces.panels.network);
    Retranslate(pieces.panels.virtualSensor);
    Retranslate(pieces.panels.bugReport);
    Retranslate(pieces.panels.settings);
    Retranslate(pieces.panels.about);
    Retranslate(pieces.panels.pushButton);
    Retranslate(pieces.windowButtons);
}

void SwitchLanguage(int languageIndex)
{
    // The pieces are collected at the call, so a tool bar that is not built yet is null and
    // skipped.
    SwitchLanguage(TranslationsDir(), languageIndex, PiecesOfUiController());
}

void RetranslatePhoneWindows()
{
    RetranslatePhoneWindows(PiecesOfUiController());
}

void RetranslateTvWindows()
{
    RetranslateTvWindows(PiecesOfUiController());
}

void RetranslateCarWindows()
{
    RetranslateCarWindows(PiecesOfUiController());
}

void RetranslateWearableWindows()
{
    RetranslateWearableWindows(PiecesOfUiController());
}

QString SystemDefaultLanguage()
{
    // Only the language is compared, not the script or country: zh_CN and zh_TW both give "cn".
    return QLatin1String(QLocale::system().language() == QLocale::Chinese ? kChinese : kEnglish);
}

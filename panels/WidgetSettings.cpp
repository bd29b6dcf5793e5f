/*
 * Lets the user pick the window theme, the language and the screenshot folder, and passes each
 * choice on at once. Theme and language choices both re-apply the theme through ThemeController
 * and then emit SkinChanged. The combo slots read the item data of the chosen entry, not its text,
 * which is translated. The screenshot folder lives in InputModule: the line edit only displays it
 * and is refilled from there on focus, show and resize events.
 */
#include "panels/WidgetSettings.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ConfigManager.h"
#include "app/UiConfig.h"
#include "engine/InputModule.h"
#include "uikit/ErrorHandler.h"
#include "uikit/ThemeController.h"
#include "uikit/WidgetUtils.h"

namespace {
constexpr char kChinese[] = "cn";
// Each of these two numbers is both the entry's position in the combo box and its item data, so
// the entries must be added in this order.
constexpr int kEnglishIndex = 0;
constexpr int kChineseIndex = 1;

QComboBox* NewShortComboBox(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setProperty("category", QStringLiteral("shortComboBox"));
    box->setView(new QListView(box));
    RemoveComboBoxPopupShadow(box);
    return box;
}

QLabel* NewLabel(const QString& text, const QString& name)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}
}  // namespace

QString WidgetSettings::ChooseFolderWithDialog(QWidget* parent, const QString& caption,
                                               const QString& start)
{
    // A cancelled dialog returns an empty string, which the browse slot takes as no choice.
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

WidgetSettings::WidgetSettings(FolderChooser chooser, QWidget* parent)
    : PanelWidget(true, parent), chooseFolder(std::move(chooser))
{
    setObjectName(QStringLiteral("SettingsWidget"));

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header exists but stays out of the layout: this feature is always on.
    headerWidget->setMinimumWidth(kMinimumWidth);

    tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setDocumentMode(true);
    tabWidget->tabBar()->setExpanding(true);
    tabWidget->setMinimumWidth(kMinimumWidth);
    layout->addWidget(tabWidget, 1, Qt::AlignCenter);

    // Creates the combo boxes and the line edit, so it has to run before the folder is written
    // into the edit at the end of the constructor.
    tabGeneral = BuildGeneralTab();
    tabWidget->addTab(tabGeneral, tr("General"));
    SetContentLayout(layout);

    connect(activateButton, &QPushButton::clicked, this, &WidgetSettings::OnSettingsToggled);
    // setChecked does not emit clicked, so OnSettingsToggled does not run and the feature is made
    // active by the next call.
    activateButton->setChecked(true);
    SetFeatureActive(true);

    screenshotLocationEdit->setText(InputModule::GetInstance()->GetScreenshotSaveLocation());
}

QWidget* WidgetSettings::BuildGeneralTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabGeneral"));
    tab->setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(7);

    layout->addWidget(
        NewLabel(tr("settings.general.emulator window theme"), QStringLiteral("LabelSkin")));
    skinComboBox = NewShortComboBox(QStringLiteral("SkinComboBox"));
    skinComboBox->addItem(tr("widget.settings.skin.light"), int(ThemeController::LIGHT));
    skinComboBox->addItem(tr("widget.settings.skin.dark"), int(ThemeController::DARK));
    layout->addWidget(skinComboBox);
    // Every user choice, the one already shown included; never a choice by program.
    connect(skinComboBox, &QComboBox::textActivated, this, &WidgetSettings::OnSkinChanged);
    // The theme index is used as a position here, so the order of the two entries must agree with
    // what GetThemeIndex returns.
    skinComboBox->setCurrentIndex(ThemeController::GetInstance()->GetThemeIndex());
    layout->addSpacing(7);

    layout->addWidget(NewLabel(tr("settings.general.screenshot save location"),
                               QStringLiteral("LabelScreenshotSaveLocation")));
    screenshotLocationEdit = new QLineEdit;
    screenshotLocationEdit->setObjectName(QStringLiteral("LedtScreenshotSaveLocation"));
    screenshotLocationEdit->setFixedHeight(kEditHeight);
    screenshotLocationEdit->setReadOnly(false);
    screenshotLocationEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The browse button lies inside the edit, at its right end. The margin equals the button's
    // width, 32, so that a long path stops before it instead of running underneath.
    screenshotLocationEdit->setTextMargins(0, 0, kBrowseButtonSize, 0);
    screenshotLocationEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Lets eventFilter see the edit gain and lose the focus.
    screenshotLocationEdit->installEventFilter(this);
    browseButton = new QToolButton;
    browseButton->setObjectName(QStringLiteral("ButtonScreenshotBrowse"));
    browseButton->setFixedSize(kBrowseButtonSize, kBrowseButtonSize);
    browseButton->setCursor(Qt::PointingHandCursor);
    auto* inside = new QHBoxLayout(screenshotLocationEdit);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(7);
    // Takes up the free width and so pushes the button to the right edge.
    inside->addStretch();
    inside->addWidget(browseButton, 0, Qt::AlignCenter);
    layout->addWidget(screenshotLocationEdit);
    layout->addSpacing(7);

    layout->addWidget(
        NewLabel(tr("settings.general.select language"), QStringLiteral("LabelLanguage")));
    languageComboBox = NewShortComboBox(QStringLiteral("LanguageComboBox"));
    languageComboBox->addItem(tr("widget.settings.language.english"), kEnglishIndex);
    languageComboBox->addItem(tr("widget.settings.language.chinese"), kChineseIndex);
    const UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    // English is shown when there is no configuration, and also for any language name other than
    // "cn".
    languageComboBox->setCurrentIndex(
        ui && ui->GetLanguageName() == QLatin1String(kChinese) ? kChineseIndex : kEnglishIndex);
    connect(languageComboBox, &QComboBox::textActivated, this, &WidgetSettings::OnLanguageChanged);
    layout->addWidget(languageComboBox);

    // By signature on purpose: the slot stays in the meta-object, reachable by name.
    connect(browseButton, SIGNAL(clicked()), this, SLOT(OnBrowseScreenshotSaveLocation()));
    return tab;
}

void WidgetSettings::OnSkinChanged(const QString&)
{
    // The theme is set before the signal, so that those who reload on SkinChanged find the new one
    // in force.
    ThemeController::GetInstance()->SetTheme(skinComboBox->currentData().toInt());
    emit SkinChanged();
}

void WidgetSettings::OnSettingsToggled()
{
    const bool on = activateButton->isChecked();
    skinComboBox->setEnabled(on);
    SetFeatureActive(on);
}

void WidgetSettings::OnLanguageChanged()
{
    // The order matters: the language is announced first, then the unchanged theme is applied
    // again under it, and only then are the listeners told to reload.
    emit LanguageChosen(languageComboBox->currentData().toInt());
    // The style sheet picks its fonts by the language.
    ThemeController::GetInstance()->SetTheme(skinComboBox->currentData().toInt());
    emit SkinChanged();
    emit LanguageChanged();
}

void WidgetSettings::OnBrowseScreenshotSaveLocation()
{
    InputModule* input = InputModule::GetInstance();
    // The folder in use, else the user's home; never the folder the program
    // was started from.
    const QString inUse = input->GetScreenshotSaveLocation();
    const QString chosen =
        chooseFolder(this, tr("Save Location"), inUse.isEmpty() ? QDir::homePath() : inUse);
    // The test for an empty string is needed beside exists(): a QDir made from an empty path means
    // the current directory, which would pass as a valid choice after a cancel.
    if (chosen.isEmpty() || !QDir(chosen).exists()) {
        screenshotLocationEdit->clearFocus();
        return;
    }
    // The folder is tested before it is stored, so a refused one leaves the folder in use
    // untouched.
    if (InputModule::IsScreenshotDirWritable(chosen)) {
        input->SetScreenshotSaveLocation(chosen);
        ShowScreenshotLocation();
        return;
    }
    ErrorHandler::GetInstance()->Handle(QLatin1String(kPathNotWritable), chosen);
    // If the edit had the focus, losing it runs the FocusOut branch of eventFilter, which shows
    // the folder in use again.
    screenshotLocationEdit->clearFocus();
}

void WidgetSettings::ShowScreenshotLocation()
{
    // The whole path is shown; the cursor at 0 keeps its start in view.
    screenshotLocationEdit->setText(InputModule::GetInstance()->GetScreenshotSaveLocation());
    screenshotLocationEdit->setCursorPosition(0);
    // When this runs from the FocusOut branch, the edit has already lost the focus, so the call
    // does not start another round.
    screenshotLocationEdit->clearFocus();
}

void WidgetSettings::RetranslateUi()
{
    tabWidget->setTabText(0, tr("General"));
    // The labels are found by the object names given in BuildGeneralTab. If a name changes on one
    // side only, its label is skipped without notice and keeps the old language.
    if (auto* label = tabGeneral->findChild<QLabel*>(QStringLiteral("LabelSkin"))) {
        label->setText(tr("settings.general.emulator window theme"));
    }
    if (auto* label =
            tabGeneral->findChild<QLabel*>(QStringLiteral("LabelScreenshotSaveLocation"))) {
        label->setText(tr("settings.general.screenshot save location"));
    }
    if (auto* label = tabGeneral->findChild<QLabel*>(QStringLiteral("LabelLanguage"))) {
        label->setText(tr("settings.general.select language"));
    }
}

bool WidgetSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (screenshotLocationEdit && watched == screenshotLocationEdit) {
        if (event->type() == QEvent::FocusIn) {
            // setText leaves the cursor at the end of the path, whereas ShowScreenshotLocation
            // moves it to the start.
            screenshotLocationEdit->setText(
                InputModule::GetInstance()->GetScreenshotSaveLocation());
        } else if (event->type() == QEvent::FocusOut) {
            // Typed text is never stored: the folder in use comes back.
            ShowScreenshotLocation();
        }
    }
    return PanelWidget::eventFilter(watched, event);
}

void WidgetSettings::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A click on the panel itself takes the focus from the edit, which ends the editing and brings
    // the stored folder back. The pointer is null until BuildGeneralTab has made the edit.
    if (screenshotLocationEdit) {
        screenshotLocationEdit->clearFocus();
    }
}

void WidgetSettings::resizeEvent(QResizeEvent* event)
{
    PanelWidget::resizeEvent(event);
    if (screenshotLocationEdit) {
        // A new width changes how much of a long path fits, so the view is set back to its start.
        ShowScreenshotLocation();
    }
}

void WidgetSettings::showEvent(QShowEvent* event)
{
    PanelWidget::showEvent(event);
    if (screenshotLocationEdit) {
        ShowScreenshotLocation();
    }
}

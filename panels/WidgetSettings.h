// The settings panel: the window theme, the folder screenshots are saved to
// and the user-interface language, on one "General" tab. A theme or language
// change re-applies the style sheet and emits SkinChanged, on which the
// themed pieces reload. The panel is built with an activation header that it
// never shows: its feature is always on. GUI thread.
#pragma once

#include <functional>

#include "panels/PanelWidget.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

class WidgetSettings : public PanelWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 350;
    static constexpr int kEditHeight = 32;
    static constexpr int kBrowseButtonSize = 32;
    static constexpr char kPathNotWritable[] = "PATH_NOT_WRITABLE";

    // Asks the user for a folder: (parent, caption, start folder) -> the
    // chosen folder, or empty when cancelled.
    using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

    // The folder dialog, the chooser the window's panel uses.
    static QString ChooseFolderWithDialog(QWidget* parent, const QString& caption,
                                          const QString& start);

    WidgetSettings(FolderChooser chooser, QWidget* parent);

    // Tab title and the three labels; the combo entries keep their language.
    void RetranslateUi();
    // Shows the screenshot folder in use, from its start.
    void ShowScreenshotLocation();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The theme was re-applied (a theme or language switch); GUI thread.
    void SkinChanged();
    // After SkinChanged on a language switch, the switch wholly done; GUI
    // thread. Nothing in the program needs it (LanguageChosen has re-texted
    // the window, SkinChanged re-themed it): it stays as the panel's word that
    // a switch is over, for whoever watches the panel from outside.
    void LanguageChanged();
    // The user chose a language (the combo's index: 1 Chinese, 0 English),
    // before the theme is re-applied: the window's language switch listens,
    // connected directly so that it has switched when this returns. GUI thread.
    void LanguageChosen(int languageIndex);

private slots:
    void OnSkinChanged(const QString& text);
    void OnSettingsToggled();
    void OnBrowseScreenshotSaveLocation();
    void OnLanguageChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildGeneralTab();

    const FolderChooser chooseFolder;

    QTabWidget* tabWidget = nullptr;
    QWidget* tabGeneral = nullptr;
    QComboBox* skinComboBox = nullptr;
    QLineEdit* screenshotLocationEdit = nullptr;
    QToolButton* browseButton = nullptr;
    QComboBox* languageComboBox = nullptr;
};

// Loads the light or dark theme from its embedded folder (":/light", ":/dark"):
// the colours of theme.ini into the one Theme object, the process-wide theme
// variable map, and the application style sheet built from it. Start-up calls
// Init once; the settings panel switches with SetTheme. GUI thread only.
#pragma once

#include <QColor>
#include <QDir>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;
class Theme;

class ThemeController : public QObject {
    Q_OBJECT

public:
    // The theme index: the place of the name in {"light", "dark"}.
    enum ThemeType { LIGHT = 0, DARK = 1 };
    Q_ENUM(ThemeType)

    static constexpr char kStyleSheetPath[] = ":/theme/styles/style.css";
    static constexpr char kThemeFile[] = "theme.ini";

    // group: 0 reads the theme.ini group "global", 1 "player", 2 "launchpad" on top.
    static void Init(int group);
    // The process-wide controller; a bare one (nothing loaded) when Init has not run.
    static ThemeController* GetInstance();

    ThemeController(QDir themeDir, int group, QObject* parent);
    explicit ThemeController(QObject* parent);
    ~ThemeController() override;

    Theme* GetCurrentTheme() const { return theme; }
    // The current theme's image folder (":/light", ":/dark"); empty before Init.
    QString GetAssetsDir() const;
    // An index outside 0..1 loads "light".
    void SetTheme(int index);
    int GetThemeIndex() const { return themeIndex; }
    // A name outside the list loads "light". Stores the name in the UI settings
    // when it changes, fills the Theme and the variable map, applies the sheet.
    void LoadTheme(QString name);

    // Replaces the sheet's variables and sets it on the application, unless a
    // variable is left; false then, and the previous sheet stays.
    bool ApplyStyleSheet(const QMap<QString, QVariant>& variables, const QString& sheetPath,
                         const QString& language);

    // Every key of the theme.ini groups read, and every derived variant colour.
    static const QMap<QString, QVariant>& ThemeVariables();

    static int IndexOfTheme(const QString& name);
    static QString ThemeNameAt(int index);
    static void SaveThemeName(const QString& name);
    // ":/" and the stored theme name (a name outside the list gives "light"),
    // which is also written into name.
    static QDir GetThemeDir(QString& name);
    // Inserts every key of the group into the variable map, replacing values.
    static void ReadThemeGroup(QSettings& settings, int group);
    static QColor ReadColor(const QString& key);
    static QColor ReadColorOrDerive(const QString& key, QColor (*rule)(const QColor&),
                                    const QColor& base);
    static int ReadInt(const QString& key);

signals:
    // SetTheme switched to another theme; GUI thread.
    void ThemeChanged(ThemeController::ThemeType themeType);

private:
    void ApplyThemeColors();

    QDir themeDir;
    int group = 0;
    Theme* theme = nullptr;
    int themeIndex = 0;
};

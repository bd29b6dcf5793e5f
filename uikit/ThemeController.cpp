/*
 * Loads a theme from its resource folder into one shared variable map, fills the Theme object from
 * it and applies the application's style sheet. Init and SetTheme both lead to LoadTheme, which
 * settles and stores the theme name, reads the ini groups and has missing state colours derived.
 * Derived colours go back into the map, so the sheet can name them like keys of the theme. The
 * controller is a single object owned by qApp, while the map lives outside it.
 */
#include "uikit/ThemeController.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>

#include "app/ConfigManager.h"
#include "app/UiConfig.h"
#include "uikit/Theme.h"
#include "uikit/ThemeColors.h"
#include "uikit/ThemeResources.h"

namespace {
// The position is the theme index and is cast to ThemeType, so the order must match that enum. The
// first name is the fallback for unknown ones.
const QStringList kThemeNames = {QStringLiteral("light"), QStringLiteral("dark")};
const QStringList kGroupNames = {QStringLiteral("global"), QStringLiteral("player"),
                                 QStringLiteral("launchpad")};
constexpr char kToolbarWidth[] = "48";
constexpr char kLanguageCn[] = "cn";

QPointer<ThemeController>& Controller()
{
    // qApp deletes the controller as its child; the QPointer then reads null instead of dangling.
    static QPointer<ThemeController> controller;
    return controller;
}

QMap<QString, QVariant>& Variables()
{
    static QMap<QString, QVariant> variables;
    return variables;
}

UiConfig* Settings()
{
    return ConfigManager::GetInstance()->GetUiConfig();
}

QString SheetValue(const QVariant& value)
{
    if (value.userType() == QMetaType::QColor) {
        const QColor color = value.value<QColor>();
        return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    return value.toString();
}
}  // namespace

void ThemeController::Init(int group)
{
    QString stored;
    const QDir dir = GetThemeDir(stored);
    // The group counts only at creation. A later Init, or one after GetInstance has made the
    // controller with group 0, reloads the theme but keeps the group.
    if (!Controller()) {
        Controller() = new ThemeController(dir, group, qApp);
    }
    Controller()->LoadTheme(stored);
}

ThemeController* ThemeController::GetInstance()
{
    if (!Controller()) {
        qDebug() << "Get he Theme Instance failed";
        // Created without loading a theme: the colours stay invalid until SetTheme, LoadTheme or
        // Init runs.
        Controller() = new ThemeController(qApp);
    }
    return Controller();
}

ThemeController::ThemeController(QDir dir, int themeGroup, QObject* parent)
    : QObject(parent), themeDir(std::move(dir)), group(themeGroup), theme(new Theme(this))
{
    // Known by name, so that the theme change can also be queued.
    qRegisterMetaType<ThemeController::ThemeType>();
}

ThemeController::ThemeController(QObject* parent) : ThemeController(QDir(), 0, parent) {}

ThemeController::~ThemeController()
{
    // Deleting a child takes it off its parent's list, so the QObject destructor does not delete
    // it again.
    delete theme;
}

void ThemeController::SetTheme(int index)
{
    LoadTheme(ThemeNameAt(index));
}

void ThemeController::LoadTheme(QString name)
{
    const UiConfig* ui = Settings();
    const QString language = ui ? ui->GetLanguageName() : QString();

    const int index = IndexOfTheme(name);
    const QString wanted = ThemeNameAt(index);
    const bool changed = index != themeIndex;
    themeIndex = index;
    QString stored;
    GetThemeDir(stored);
    // The second test also saves when the index is unchanged but the settings name another theme.
    if (changed || stored != wanted) {
        SaveThemeName(wanted);
    }
    // Read back to see whether the save took: without settings, wanting "dark" still yields
    // "light" here.
    themeDir = GetThemeDir(stored);
    if (stored != wanted) {
        // Settings that cannot be written must not keep the old look.
        qWarning() << "Theme" << wanted << "could not be stored; it applies to this run only";
        themeDir = QDir(QStringLiteral(":/") + wanted);
    }

    const QString folder = themeDir.path();
    QSettings file(folder + QLatin1Char('/') + QLatin1String(kThemeFile), QSettings::IniFormat);
    // The last theme's derived colours are in here too; left in place, they would pass for keys of
    // the new theme.
    Variables().clear();
    ReadThemeGroup(file, 0);
    // Read second, so that its keys overwrite those of the same name from "global".
    ReadThemeGroup(file, group);

    ApplyThemeColors();
    theme->assetsDir = folder;
    theme->assetsUrl = folder.startsWith(QLatin1Char(':')) ? QStringLiteral("qrc") + folder
                                                           : QStringLiteral("file:/") + folder;

    // Has to follow the steps above, since the sheet takes up assetsDir and the derived colours.
    ApplyStyleSheet(Variables(), QString::fromLatin1(kStyleSheetPath), language);
    if (changed) {
        emit ThemeChanged(static_cast<ThemeType>(index));
    }
}

void ThemeController::ApplyThemeColors()
{
    static const struct {
        const char* suffix;
        QColor (*rule)(const QColor&);
    } kVariants[] = {{"DisabledColor", DeriveDisabledColor},
                     {"HoverColor", DeriveHoverColor},
                     {"PressedColor", DerivePressedColor}};
    for (const QString& role : Theme::RoleNames()) {
        const QString baseKey = role + QLatin1String("Color");
        const QColor base = ReadColor(baseKey);
        theme->SetColorQuietly(baseKey, base);
        for (const auto& variant : kVariants) {
            const QString key = role + QLatin1String(variant.suffix);
            theme->SetColorQuietly(key, ReadColorOrDerive(key, variant.rule, base));
        }
    }
    theme->buttonRadius = ReadInt(QStringLiteral("buttonRadius"));
}

bool ThemeController::ApplyStyleSheet(const QMap<QString, QVariant>& variables,
                                      const QString& sheetPath, const QString& language)
{
    if (!QFile::exists(sheetPath)) {
        qCritical() << sheetPath << "does not exist";
    }
    QString sheet = QString::fromUtf8(ReadResourceFile(sheetPath));
    sheet.replace(QLatin1String("$TOOLBAR_WIDTH"), QLatin1String(kToolbarWidth));
    sheet.replace(QLatin1String("$assetsDir"), theme->assetsDir);
    const bool cn = language == QLatin1String(kLanguageCn);
    sheet.replace(QLatin1String("$marlekFontRegular"),
                  cn ? QStringLiteral("FZLanTingHeiS-R-GB") : QStringLiteral("Marlek Sans"));
    sheet.replace(QLatin1String("$marlekFontMedium"),
                  cn ? QStringLiteral("FZLanTingHeiS-B-GB") : QStringLiteral("Marlek Sans Medium"));
    // replace() also hits the start of a longer name, and shorter keys come first, so no key may
    // be the beginning of another: "accent" would break up "$accentColor".
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
        sheet.replace(QLatin1Char('$') + it.key(), SheetValue(it.value()));
    }

    static const QRegularExpression leftover(QStringLiteral("\\$[a-zA-Z0-9]+"));
    const QRegularExpressionMatch match = leftover.match(sheet);
    if (match.hasMatch()) {
        qWarning() << "css contains at least one variable not found in the theme:"
                   << match.captured(0);
        // One leftover name holds back the whole sheet; the previous one stays in force.
        return false;
    }
    qApp->setStyleSheet(sheet);
    return true;
}

const QMap<QString, QVariant>& ThemeController::ThemeVariables()
{
    // The live map, not a snapshot: the next LoadTheme empties and refills it.
    return Variables();
}

int ThemeController::IndexOfTheme(const QString& name)
{
    const int index = kThemeNames.indexOf(name);
    return index < 0 ? 0 : index;
}

QString ThemeController::ThemeNameAt(int index)
{
    // An index outside the list, such as -1 or 2, gives "light".
    return kThemeNames.value(index, kThemeNames.first());
}

void ThemeController::SaveThemeName(const QString& name)
{
    const QString valid = kThemeNames.contains(name) ? name : kThemeNames.first();
    if (UiConfig* ui = Settings()) {
        ui->SetThemeName(valid);
    }
}

QDir ThemeController::GetThemeDir(QString& name)
{
    const UiConfig* ui = Settings();
    const QString stored = ui ? ui->GetThemeName() : QString();
    name = kThemeNames.contains(stored) ? stored : kThemeNames.first();
    return QDir(QStringLiteral(":/") + name);
}

void ThemeController::ReadThemeGroup(QSettings& settings, int groupIndex)
{
    // An index without a group name reads "global".
    settings.beginGroup(kGroupNames.value(groupIndex, kGroupNames.first()));
    for (const QString& key : settings.childKeys()) {
        Variables().insert(key, settings.value(key).toString());
    }
    settings.endGroup();
}

QColor ThemeController::ReadColor(const QString& key)
{
    const auto found = Variables().constFind(key);
    if (found == Variables().constEnd()) {
        qWarning() << "Missing theme key:" << key;
        // The magenta is not put into the map, so a sheet that names this key keeps its $name and
        // is not applied.
        return QColor(Qt::magenta);
    }
    if (found.value().userType() == QMetaType::QColor) {
        return found.value().value<QColor>();
    }
    const QString text = found.value().toString();
    const QColor color(text);
    if (!QColor::isValidColor(text) || !color.isValid()) {
        qWarning() << "Invalid color for theme key" << key << ": can't parse" << text;
        return QColor(Qt::magenta);
    }
    return color;
}

QColor ThemeController::ReadColorOrDerive(const QString& key, QColor (*rule)(const QColor&),
                                          const QColor& base)
{
    if (Variables().contains(key)) {
        return ReadColor(key);
    }
    const QColor derived = rule(base);
    // Stored so that a sheet can use, say, $primaryHoverColor when the ini file lacks it.
    Variables().insert(key, derived);
    return derived;
}

int ThemeController::ReadInt(const QString& key)
{
    const auto found = Variables().constFind(key);
    if (found == Variables().constEnd()) {
        qWarning() << "Missing theme key:" << key;
        return 0;
    }
    bool ok = false;
    const int value = found.value().toInt(&ok);
    if (!ok) {
        qWarning() << "Invalid int for theme key" << key << ": can't parse" << found.value();
        return 0;
    }
    return value;
}

QString ThemeController::GetAssetsDir() const
{
    // Empty until the first LoadTheme has run.
    return theme ? theme->assetsDir : QString();
}

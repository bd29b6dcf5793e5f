// The current theme as Qt properties: 25 colour roles with their disabled,
// hover and pressed colours, the button radius and the theme's icon folder.
// One object for the whole run; a theme switch rewrites its members. A write
// through the property system emits changed() only when the value differs.
// GUI thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

// The colour members follow one pattern, a role name plus "Color", "DisabledColor", "HoverColor"
// or "PressedColor". ThemeController joins these names at run time, so the member, its Q_PROPERTY
// line and the entry in RoleNames() must agree letter for letter; on a mismatch SetColorQuietly
// returns false, and the loading code does not look at that result. A theme load sets the members
// without emitting changed(), so code that has to follow a theme switch listens to
// ThemeController::ThemeChanged.
class Theme : public QObject {
    Q_OBJECT
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius NOTIFY changed)
    Q_PROPERTY(QString assetsDir MEMBER assetsDir NOTIFY changed)
    Q_PROPERTY(QString assetsUrl MEMBER assetsUrl NOTIFY changed)
    Q_PROPERTY(QColor primaryColor MEMBER primaryColor NOTIFY changed)
    Q_PROPERTY(QColor primaryDisabledColor MEMBER primaryDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor primaryHoverColor MEMBER primaryHoverColor NOTIFY changed)
    Q_PROPERTY(QColor primaryPressedColor MEMBER primaryPressedColor NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryColor MEMBER onPrimaryColor NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryDisabledColor MEMBER onPrimaryDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryHoverColor MEMBER onPrimaryHoverColor NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryPressedColor MEMBER onPrimaryPressedColor NOTIFY changed)
    Q_PROPERTY(QColor background0Color MEMBER background0Color NOTIFY changed)
    Q_PROPERTY(QColor background0DisabledColor MEMBER background0DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor background0HoverColor MEMBER background0HoverColor NOTIFY changed)
    Q_PROPERTY(QColor background0PressedColor MEMBER background0PressedColor NOTIFY changed)
    Q_PROPERTY(QColor background1Color MEMBER background1Color NOTIFY changed)
    Q_PROPERTY(QColor background1DisabledColor MEMBER background1DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor background1HoverColor MEMBER background1HoverColor NOTIFY changed)
    Q_PROPERTY(QColor background1PressedColor MEMBER background1PressedColor NOTIFY changed)
    Q_PROPERTY(QColor background2Color MEMBER background2Color NOTIFY changed)
    Q_PROPERTY(QColor background2DisabledColor MEMBER background2DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor background2HoverColor MEMBER background2HoverColor NOTIFY changed)
    Q_PROPERTY(QColor background2PressedColor MEMBER background2PressedColor NOTIFY changed)
    Q_PROPERTY(QColor background3Color MEMBER background3Color NOTIFY changed)
    Q_PROPERTY(QColor background3DisabledColor MEMBER background3DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor background3HoverColor MEMBER background3HoverColor NOTIFY changed)
    Q_PROPERTY(QColor background3PressedColor MEMBER background3PressedColor NOTIFY changed)
    Q_PROPERTY(QColor background4Color MEMBER background4Color NOTIFY changed)
    Q_PROPERTY(QColor background4DisabledColor MEMBER background4DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor background4HoverColor MEMBER background4HoverColor NOTIFY changed)
    Q_PROPERTY(QColor background4PressedColor MEMBER background4PressedColor NOTIFY changed)
    Q_PROPERTY(QColor onBackgroundColor MEMBER onBackgroundColor NOTIFY changed)
    Q_PROPERTY(QColor onBackgroundDisabledColor MEMBER onBackgroundDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor onBackgroundHoverColor MEMBER onBackgroundHoverColor NOTIFY changed)
    Q_PROPERTY(QColor onBackgroundPressedColor MEMBER onBackgroundPressedColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundMenuColor MEMBER backgroundMenuColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundMenuDisabledColor MEMBER backgroundMenuDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundMenuHoverColor MEMBER backgroundMenuHoverColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundMenuPressedColor MEMBER backgroundMenuPressedColor NOTIFY changed)
    Q_PROPERTY(QColor accentColor MEMBER accentColor NOTIFY changed)
    Q_PROPERTY(QColor accentDisabledColor MEMBER accentDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor accentHoverColor MEMBER accentHoverColor NOTIFY changed)
    Q_PROPERTY(QColor accentPressedColor MEMBER accentPressedColor NOTIFY changed)
    Q_PROPERTY(QColor onAccentColor MEMBER onAccentColor NOTIFY changed)
    Q_PROPERTY(QColor onAccentDisabledColor MEMBER onAccentDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor onAccentHoverColor MEMBER onAccentHoverColor NOTIFY changed)
    Q_PROPERTY(QColor onAccentPressedColor MEMBER onAccentPressedColor NOTIFY changed)
    Q_PROPERTY(QColor separatorColor MEMBER separatorColor NOTIFY changed)
    Q_PROPERTY(QColor separatorDisabledColor MEMBER separatorDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor separatorHoverColor MEMBER separatorHoverColor NOTIFY changed)
    Q_PROPERTY(QColor separatorPressedColor MEMBER separatorPressedColor NOTIFY changed)
    Q_PROPERTY(QColor fontColor2Color MEMBER fontColor2Color NOTIFY changed)
    Q_PROPERTY(QColor fontColor2DisabledColor MEMBER fontColor2DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor fontColor2HoverColor MEMBER fontColor2HoverColor NOTIFY changed)
    Q_PROPERTY(QColor fontColor2PressedColor MEMBER fontColor2PressedColor NOTIFY changed)
    Q_PROPERTY(QColor foregroundSelectedColor MEMBER foregroundSelectedColor NOTIFY changed)
    Q_PROPERTY(QColor foregroundSelectedDisabledColor MEMBER foregroundSelectedDisabledColor NOTIFY
                   changed)
    Q_PROPERTY(
        QColor foregroundSelectedHoverColor MEMBER foregroundSelectedHoverColor NOTIFY changed)
    Q_PROPERTY(
        QColor foregroundSelectedPressedColor MEMBER foregroundSelectedPressedColor NOTIFY changed)
    Q_PROPERTY(QColor chargeLabelFont0Color MEMBER chargeLabelFont0Color NOTIFY changed)
    Q_PROPERTY(
        QColor chargeLabelFont0DisabledColor MEMBER chargeLabelFont0DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor chargeLabelFont0HoverColor MEMBER chargeLabelFont0HoverColor NOTIFY changed)
    Q_PROPERTY(
        QColor chargeLabelFont0PressedColor MEMBER chargeLabelFont0PressedColor NOTIFY changed)
    Q_PROPERTY(QColor chargeLabelFont1Color MEMBER chargeLabelFont1Color NOTIFY changed)
    Q_PROPERTY(
        QColor chargeLabelFont1DisabledColor MEMBER chargeLabelFont1DisabledColor NOTIFY changed)
    Q_PROPERTY(QColor chargeLabelFont1HoverColor MEMBER chargeLabelFont1HoverColor NOTIFY changed)
    Q_PROPERTY(
        QColor chargeLabelFont1PressedColor MEMBER chargeLabelFont1PressedColor NOTIFY changed)
    Q_PROPERTY(QColor tabBorderSelectedColor MEMBER tabBorderSelectedColor NOTIFY changed)
    Q_PROPERTY(
        QColor tabBorderSelectedDisabledColor MEMBER tabBorderSelectedDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor tabBorderSelectedHoverColor MEMBER tabBorderSelectedHoverColor NOTIFY changed)
    Q_PROPERTY(
        QColor tabBorderSelectedPressedColor MEMBER tabBorderSelectedPressedColor NOTIFY changed)
    Q_PROPERTY(QColor sliderHandlerColor MEMBER sliderHandlerColor NOTIFY changed)
    Q_PROPERTY(QColor sliderHandlerDisabledColor MEMBER sliderHandlerDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor sliderHandlerHoverColor MEMBER sliderHandlerHoverColor NOTIFY changed)
    Q_PROPERTY(QColor sliderHandlerPressedColor MEMBER sliderHandlerPressedColor NOTIFY changed)
    Q_PROPERTY(QColor sliderGrooveColor MEMBER sliderGrooveColor NOTIFY changed)
    Q_PROPERTY(QColor sliderGrooveDisabledColor MEMBER sliderGrooveDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor sliderGrooveHoverColor MEMBER sliderGrooveHoverColor NOTIFY changed)
    Q_PROPERTY(QColor sliderGroovePressedColor MEMBER sliderGroovePressedColor NOTIFY changed)
    Q_PROPERTY(QColor textEditBorderColor MEMBER textEditBorderColor NOTIFY changed)
    Q_PROPERTY(QColor textEditBorderDisabledColor MEMBER textEditBorderDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor textEditBorderHoverColor MEMBER textEditBorderHoverColor NOTIFY changed)
    Q_PROPERTY(QColor textEditBorderPressedColor MEMBER textEditBorderPressedColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextTitleColor MEMBER plainTextTitleColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextTitleDisabledColor MEMBER plainTextTitleDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextTitleHoverColor MEMBER plainTextTitleHoverColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextTitlePressedColor MEMBER plainTextTitlePressedColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextContentColor MEMBER plainTextContentColor NOTIFY changed)
    Q_PROPERTY(
        QColor plainTextContentDisabledColor MEMBER plainTextContentDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextContentHoverColor MEMBER plainTextContentHoverColor NOTIFY changed)
    Q_PROPERTY(
        QColor plainTextContentPressedColor MEMBER plainTextContentPressedColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextSeperatorColor MEMBER plainTextSeperatorColor NOTIFY changed)
    Q_PROPERTY(QColor plainTextSeperatorDisabledColor MEMBER plainTextSeperatorDisabledColor NOTIFY
                   changed)
    Q_PROPERTY(
        QColor plainTextSeperatorHoverColor MEMBER plainTextSeperatorHoverColor NOTIFY changed)
    Q_PROPERTY(
        QColor plainTextSeperatorPressedColor MEMBER plainTextSeperatorPressedColor NOTIFY changed)
    Q_PROPERTY(QColor scrollBarHandleColor MEMBER scrollBarHandleColor NOTIFY changed)
    Q_PROPERTY(
        QColor scrollBarHandleDisabledColor MEMBER scrollBarHandleDisabledColor NOTIFY changed)
    Q_PROPERTY(QColor scrollBarHandleHoverColor MEMBER scrollBarHandleHoverColor NOTIFY changed)
    Q_PROPERTY(QColor scrollBarHandlePressedColor MEMBER scrollBarHandlePressedColor NOTIFY changed)
    Q_PROPERTY(QColor scrollBarbackgroundColor MEMBER scrollBarbackgroundColor NOTIFY changed)
    Q_PROPERTY(QColor scrollBarbackgroundDisabledColor MEMBER scrollBarbackgroundDisabledColor
                   NOTIFY changed)
    Q_PROPERTY(
        QColor scrollBarbackgroundHoverColor MEMBER scrollBarbackgroundHoverColor NOTIFY changed)
    Q_PROPERTY(QColor scrollBarbackgroundPressedColor MEMBER scrollBarbackgroundPressedColor NOTIFY
                   changed)

public:
    // The 25 role names, in declaration order.
    static const QStringList& RoleNames();

    // Leaves the colours invalid and the folders empty; ThemeController creates its Theme as a
    // child of itself and fills it in LoadTheme.
    explicit Theme(QObject* parent = nullptr);

    // Stores the colour property of a name such as "primaryHoverColor" without
    // emitting changed(); false, and nothing stored, for any other name.
    bool SetColorQuietly(const QString& name, const QColor& color);

    // Read from the theme key of the same name. The text must be a plain whole number: "4" gives
    // 4, while "4px" or a missing key gives 0 and a warning.
    int buttonRadius = 0;
    // Must be set before the style sheet is applied, because the sheet's $assetsDir is replaced by
    // this text.
    QString assetsDir;  // ":/light" or ":/dark", without a trailing slash
    // Derived from the folder at the same moment as assetsDir; set both together, or they point
    // into different themes.
    QString assetsUrl;  // the same folder as a URL: "qrc:/light"
    // A base colour, read from the theme key of the same name. A missing or unreadable value
    // becomes magenta, and the derived variants then follow from that magenta.
    QColor primaryColor;
    // Taken from the theme if it has this key, else the base colour with its alpha cut: 255 * 0.58
    // is 147.9 and gives 147.
    QColor primaryDisabledColor;
    // Without a key of its own, a dark base is lightened: black gives 0 * 0.8 + 255 * 0.2 = 51 in
    // each channel, #333333.
    QColor primaryHoverColor;
    // Derived from the base colour and not from the hover colour: black gives 255 * 0.4 = 102 in
    // each channel, #666666.
    QColor primaryPressedColor;
    // Has a theme key of its own. Nothing is computed from primaryColor, so the contrast between
    // the two rests on the theme's values.
    QColor onPrimaryColor;
    // The factor applies to the alpha the base already has: 128 * 0.58 is 74.24 and gives 74.
    QColor onPrimaryDisabledColor;
    // A light base is darkened instead: white gives 255 * 0.8 = 204 in each channel, #cccccc.
    QColor onPrimaryHoverColor;
    // White gives 255 * 0.6 = 153 in each channel, #999999.
    QColor onPrimaryPressedColor;
    // The digit belongs to the role name, so each numbered background is a role with its own base
    // key and variants; none falls back to another number.
    QColor background0Color;
    QColor background0DisabledColor;
    // The darkest side of the limit still lightens: a grey of 127 is below half of 255, so it goes
    // up to 152.
    QColor background0HoverColor;
    // A grey of 128 counts as light and goes down: 128 * 0.6 is 76.8 and gives 76.
    QColor background0PressedColor;
    // The key may stand in the "global" group or in the controller's own group; the latter is read
    // second and wins.
    QColor background1Color;
    QColor background1DisabledColor;
    // Blending covers alpha too, and both targets are opaque: a base alpha of 100 becomes 80 + 51
    // = 131.
    QColor background1HoverColor;
    // With a base alpha of 100 the pressed colour gets 60 + 102 = 162, more opaque than the hover
    // colour.
    QColor background1PressedColor;
    // Accepts what QColor can parse from text, such as "#ff0000", "#80ff0000" with the alpha
    // first, or "red".
    QColor background2Color;
    // A fully transparent base stays so, since 0 * 0.58 is 0.
    QColor background2DisabledColor;
    QColor background2HoverColor;
    QColor background2PressedColor;
    // Loading puts the same colour here and into the style sheet; assigning this member alone
    // leaves the sheet's $background3Color as it was.
    QColor background3Color;
    QColor background3DisabledColor;
    QColor background3HoverColor;
    QColor background3PressedColor;
    // A new numbered background needs four members, four Q_PROPERTY lines and one entry in
    // RoleNames().
    QColor background4Color;
    QColor background4DisabledColor;
    QColor background4HoverColor;
    QColor background4PressedColor;
    // Independent of the numbered backgrounds: the loader reads its own key and compares it with
    // none of them.
    QColor onBackgroundColor;
    QColor onBackgroundDisabledColor;
    // The direction follows this colour's own brightness, not that of the background, so a white
    // text colour gets darker on hover.
    QColor onBackgroundHoverColor;
    QColor onBackgroundPressedColor;
    // A role of its own beside the numbered ones, with a base key that the theme has to supply.
    QColor backgroundMenuColor;
    QColor backgroundMenuDisabledColor;
    QColor backgroundMenuHoverColor;
    QColor backgroundMenuPressedColor;
    // Only the base key is required; the three variants below may be left out of the theme.
    QColor accentColor;
    QColor accentDisabledColor;
    // Brightness is the largest channel, so pure blue counts as light and becomes (0, 0, 204), not
    // a paler blue.
    QColor accentHoverColor;
    QColor accentPressedColor;
    // Read separately from accentColor; changing one in the theme does not move the other.
    QColor onAccentColor;
    QColor onAccentDisabledColor;
    QColor onAccentHoverColor;
    QColor onAccentPressedColor;
    // Stored in Theme as a QColor, while the style sheet gets it as text: #rrggbb when opaque,
    // else #aarrggbb.
    QColor separatorColor;
    // With a derived alpha of 147, hexadecimal 93, a black separator reaches the sheet as
    // "#93000000".
    QColor separatorDisabledColor;
    QColor separatorHoverColor;
    QColor separatorPressedColor;
    // The role is "fontColor2", so the key repeats the word: "fontColor2Color". The bare
    // "fontColor2" is no property and SetColorQuietly refuses it.
    QColor fontColor2Color;
    QColor fontColor2DisabledColor;
    QColor fontColor2HoverColor;
    QColor fontColor2PressedColor;
    // The variants need the full role name in front, as in "foregroundSelectedHoverColor".
    QColor foregroundSelectedColor;
    QColor foregroundSelectedDisabledColor;
    QColor foregroundSelectedHoverColor;
    QColor foregroundSelectedPressedColor;
    // This role and the next differ in the digit only; each is read and derived without the other.
    QColor chargeLabelFont0Color;
    QColor chargeLabelFont0DisabledColor;
    QColor chargeLabelFont0HoverColor;
    QColor chargeLabelFont0PressedColor;
    // Not derived from chargeLabelFont0Color, even when its own key is missing; it then turns
    // magenta.
    QColor chargeLabelFont1Color;
    QColor chargeLabelFont1DisabledColor;
    QColor chargeLabelFont1HoverColor;
    QColor chargeLabelFont1PressedColor;
    // With this key missing, a magenta base of (255, 0, 255) also gives a derived hover of (204,
    // 0, 204), which makes the gap visible.
    QColor tabBorderSelectedColor;
    QColor tabBorderSelectedDisabledColor;
    QColor tabBorderSelectedHoverColor;
    QColor tabBorderSelectedPressedColor;
    // An explicit variant key replaces the derived colour for that state alone; the other two
    // states are still derived.
    QColor sliderHandlerColor;
    QColor sliderHandlerDisabledColor;
    QColor sliderHandlerHoverColor;
    QColor sliderHandlerPressedColor;
    // Held apart from sliderHandlerColor, so the two can be given different values.
    QColor sliderGrooveColor;
    QColor sliderGrooveDisabledColor;
    QColor sliderGrooveHoverColor;
    QColor sliderGroovePressedColor;
    // An unreadable variant key gives magenta rather than the derived colour; only an absent key
    // leads to derivation.
    QColor textEditBorderColor;
    QColor textEditBorderDisabledColor;
    QColor textEditBorderHoverColor;
    QColor textEditBorderPressedColor;
    // One of three roles that begin with "plainText"; they share no fallback.
    QColor plainTextTitleColor;
    QColor plainTextTitleDisabledColor;
    QColor plainTextTitleHoverColor;
    QColor plainTextTitlePressedColor;
    // Set after the title role, in the order of RoleNames(); no role depends on one set before it.
    QColor plainTextContentColor;
    QColor plainTextContentDisabledColor;
    QColor plainTextContentHoverColor;
    QColor plainTextContentPressedColor;
    // The spelling "Seperator" is part of the property name and the theme key. A rename has to
    // cover this member, RoleNames(), the theme and the style sheet together.
    QColor plainTextSeperatorColor;
    QColor plainTextSeperatorDisabledColor;
    QColor plainTextSeperatorHoverColor;
    QColor plainTextSeperatorPressedColor;
    // Like the other colours, invalid until the first theme load, which QColor::isValid() tells.
    QColor scrollBarHandleColor;
    QColor scrollBarHandleDisabledColor;
    QColor scrollBarHandleHoverColor;
    QColor scrollBarHandlePressedColor;
    // The small "b" in "background" counts: property lookup is case-sensitive, so
    // "scrollBarBackgroundColor" is not found.
    QColor scrollBarbackgroundColor;
    QColor scrollBarbackgroundDisabledColor;
    QColor scrollBarbackgroundHoverColor;
    // The last colour that a load sets; buttonRadius and then the two folder members follow it.
    QColor scrollBarbackgroundPressedColor;

signals:
    // A property write through the meta-object system; on the writer's thread,
    // which is the GUI thread.
    void changed();
};

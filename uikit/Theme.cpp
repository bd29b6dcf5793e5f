/*
 * Looks up a theme colour by its property name and stores it with the object's signals held back.
 * RoleNames supplies the stems; ThemeController appends "Color", "DisabledColor", "HoverColor" or
 * "PressedColor" and passes the result to SetColorQuietly.
 */
#include "uikit/Theme.h"

#include <QMetaProperty>
#include <QSignalBlocker>
#include <QStringList>

const QStringList& Theme::RoleNames()
{
    // Built once, on the first call. An entry without matching properties makes SetColorQuietly
    // return false, and nothing is stored for it.
    static const QStringList names = {QStringLiteral("primary"),
                                      QStringLiteral("onPrimary"),
                                      QStringLiteral("background0"),
                                      QStringLiteral("background1"),
                                      QStringLiteral("background2"),
                                      QStringLiteral("background3"),
                                      QStringLiteral("background4"),
                                      QStringLiteral("onBackground"),
                                      QStringLiteral("backgroundMenu"),
                                      QStringLiteral("accent"),
                                      QStringLiteral("onAccent"),
                                      QStringLiteral("separator"),
                                      QStringLiteral("fontColor2"),
                                      QStringLiteral("foregroundSelected"),
                                      QStringLiteral("chargeLabelFont0"),
                                      QStringLiteral("chargeLabelFont1"),
                                      QStringLiteral("tabBorderSelected"),
                                      QStringLiteral("sliderHandler"),
                                      QStringLiteral("sliderGroove"),
                                      QStringLiteral("textEditBorder"),
                                      QStringLiteral("plainTextTitle"),
                                      QStringLiteral("plainTextContent"),
                                      QStringLiteral("plainTextSeperator"),
                                      QStringLiteral("scrollBarHandle"),
                                      QStringLiteral("scrollBarbackground")};
    return names;
}

Theme::Theme(QObject* parent) : QObject(parent) {}

bool Theme::SetColorQuietly(const QString& name, const QColor& color)
{
    // The property list already maps every colour name to its member.
    const QMetaProperty property =
        metaObject()->property(metaObject()->indexOfProperty(name.toLatin1().constData()));
    // An unknown name gives index -1 and so an invalid property. The type test turns away
    // "buttonRadius", "assetsDir" and the inherited "objectName", which are real properties but
    // not colours.
    if (!property.isValid() || property.userType() != QMetaType::QColor) {
        return false;
    }
    // A MEMBER property with NOTIFY emits its signal from within write(), so the block has to
    // stand before it; it ends when the method returns.
    const QSignalBlocker quiet(this);
    return property.write(this, color);
}

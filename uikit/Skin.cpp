#include "uikit/Skin.h"

#include <QDebug>

#include <utility>

namespace {
struct SkinPictures {
    const char* type;
    const char* frame;
    const char* mask;
    double frameDivisor;
};

const SkinPictures kSkins[] = {
    {Skin::kPhone, ":/resources/skins/phone/phone.png", ":/resources/skins/phone/phone-mask.png", 2.8},
    {Skin::kTv, ":/resources/skins/tv/tv.png", ":/resources/skins/tv/tv-mask.png", 1.5},
    {Skin::kWearable, ":/resources/skins/watch/watch.png", ":/resources/skins/watch/watch-mask.png", 1.0},
    {Skin::kCar, ":/resources/skins/car/car.png", ":/resources/skins/car/car-mask.png", 1.0},
};
}  // namespace

Skin* Skin::GetInstance()
{
    static Skin instance;
    return &instance;
}

void Skin::Load(QString type, int width, int height, int orientation)
{
    deviceType = type;
    frame = QPixmap();
    mask = QPixmap();
    for (const SkinPictures& skin : kSkins) {
        if (deviceType == QLatin1String(skin.type)) {
            frame = QPixmap(QString::fromLatin1(skin.frame));
            mask = QPixmap(QString::fromLatin1(skin.mask));
            frameDivisor = skin.frameDivisor;
            break;
        }
    }
    displayWidth = width;
    displayHeight = height;
    imageWidth = frame.width();
    imageHeight = frame.height();
    if (imageWidth == 0 || displayWidth == 0) {
        qCritical() << "Image width is zero ";
        return;
    }
    imageRatio = static_cast<double>(imageHeight) / imageWidth;
    displayRatio = static_cast<double>(displayHeight) / displayWidth;
    if (orientation == 1 || orientation == 3) {
        std::swap(imageWidth, imageHeight);
    }
}

bool Skin::IsPhone() const
{
    return deviceType == QLatin1String(kPhone);
}

bool Skin::IsTv() const
{
    return deviceType == QLatin1String(kTv);
}

bool Skin::IsCar() const
{
    return deviceType == QLatin1String(kCar);
}

bool Skin::IsWearable() const
{
    return deviceType == QLatin1String(kWearable);
}

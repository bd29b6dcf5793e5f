#include "uikit/Skin.h"

#include <QDebug>
#include <QImageReader>
#include <QtConcurrent>

#include <utility>

namespace {
struct SkinPictures {
    const char* type;
    const char* frame;
    const char* mask;
    double frameDivisor;
};

const SkinPictures kSkins[] = {
    {Skin::kPhone, ":/resources/skins/phone/phone.png", ":/resources/skins/phone/phone-mask.png",
     2.8},
    {Skin::kTv, ":/resources/skins/tv/tv.png", ":/resources/skins/tv/tv-mask.png", 1.5},
    {Skin::kWearable, ":/resources/skins/watch/watch.png", ":/resources/skins/watch/watch-mask.png",
     1.0},
    {Skin::kCar, ":/resources/skins/car/car.png", ":/resources/skins/car/car-mask.png", 1.0},
};

const SkinPictures* FindSkin(const QString& type)
{
    for (const SkinPictures& skin : kSkins) {
        if (type == QLatin1String(skin.type)) {
            return &skin;
        }
    }
    return nullptr;
}

QFuture<QImage> Decode(const char* path)
{
    return QtConcurrent::run([path] { return QImageReader(QString::fromLatin1(path)).read(); });
}

// Waits for the picture and converts it here, on the GUI thread. Made from the
// decoded image rather than from the file name, the pixmap stays out of Qt's
// pixmap cache: the 10 MB mask would push out the small pictures (the logo)
// that are read again later.
QPixmap TakePixmap(QFuture<QImage>& decoding)
{
    QImage image = decoding.result();
    // The last reference to the decoded pixels, so they convert in place.
    decoding = QFuture<QImage>();
    return QPixmap::fromImage(std::move(image));
}
}  // namespace

Skin* Skin::GetInstance()
{
    static Skin instance;
    return &instance;
}

void Skin::StartDecoding(const QString& type)
{
    const SkinPictures* skin = FindSkin(type);
    if (!skin || decodingType == type) {
        return;
    }
    decodingType = type;
    decodingFrame = Decode(skin->frame);
    decodingMask = Decode(skin->mask);
}

void Skin::Load(QString type, int width, int height, int orientation)
{
    deviceType = type;
    frame = QPixmap();
    mask = QPixmap();
    if (const SkinPictures* skin = FindSkin(deviceType)) {
        StartDecoding(deviceType);
        frame = TakePixmap(decodingFrame);
        mask = TakePixmap(decodingMask);
        decodingType.clear();
        frameDivisor = skin->frameDivisor;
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

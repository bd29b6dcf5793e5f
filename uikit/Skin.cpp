#include "uikit/Skin.h"

#include <QDebug>
#include <QResource>
#include <QtConcurrent>

#include <utility>

#include "uikit/RawPixels.h"

namespace {
struct SkinPictures {
    const char* type;
    const char* frame;
    const char* mask;
    double frameDivisor;
};

// The raw pixels the build packs beside each PNG: inflated in one pass into
// the picture, with no decoding.
const SkinPictures kSkins[] = {
    {Skin::kPhone, ":/resources/skins/phone/phone.argb", ":/resources/skins/phone/phone-mask.argb",
     2.8},
    {Skin::kTv, ":/resources/skins/tv/tv.argb", ":/resources/skins/tv/tv-mask.argb", 1.5},
    {Skin::kWearable, ":/resources/skins/watch/watch.argb",
     ":/resources/skins/watch/watch-mask.argb", 1.0},
    {Skin::kCar, ":/resources/skins/car/car.argb", ":/resources/skins/car/car-mask.argb", 1.0},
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

QImage ReadSkinPicture(const char* path)
{
    // Stored as packed by the build: the resource's bytes are the program's own.
    const QResource resource(QString::fromLatin1(path));
    const QImage image = resource.compressionAlgorithm() == QResource::NoCompression
                             ? InflateRawPixels(resource.data(), resource.size())
                             : QImage();
    if (image.isNull()) {
        qCritical() << "skin picture" << path << "is missing or damaged";
    }
    return image;
}

QFuture<QImage> Decode(const char* path)
{
    return QtConcurrent::run([path] { return ReadSkinPicture(path); });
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

#include "uikit/WidgetUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QFrame>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>
#include <memory>
#include <utility>

namespace {
constexpr char kCategory[] = "category";
constexpr int kRandomButtonSize = 20;
constexpr int kIconHeights[] = {16, 22, 32, 48, 64, 128, 512};
// Boxes open inside each other are few; more tries mean one does not close.
constexpr int kMaxBoxesClosed = 16;
}  // namespace

void InitHLine(QFrame* frame)
{
    frame->setFrameShape(QFrame::HLine);
    frame->setProperty(kCategory, QStringLiteral("hline"));
    frame->setFixedHeight(1);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InitRandomButton(QWidget* button)
{
    button->setProperty(kCategory, QStringLiteral("random"));
    button->setFixedSize(kRandomButtonSize, kRandomButtonSize);
}

void RemoveComboBoxPopupShadow(QComboBox* box)
{
    QAbstractItemView* view = box ? box->view() : nullptr;
    QWidget* popup = view ? view->parentWidget() : nullptr;
    if (!popup) {
        return;
    }
    popup->setWindowFlags(popup->windowFlags() | Qt::NoDropShadowWindowHint);
}

void SetPixmapOpacity(QPixmap& pixmap, int alpha)
{
    if (pixmap.isNull()) {
        return;
    }
    alpha = std::clamp(alpha, 0, 255);
    QPixmap result(pixmap.size());
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(result.rect(), QColor(0, 0, 0, alpha));
    painter.end();
    pixmap = result;
}

namespace {
// The picture and its scalings, made on the thread pool.
struct IconPictures {
    QImage picture;
    QVector<QImage> scaled;
};

IconPictures ScaleIconPicture(const QString& path)
{
    IconPictures pictures;
    // Premultiplied, as a pixmap of it would be, so the scalings are the pixmap's.
    pictures.picture =
        QImageReader(path).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!pictures.picture.isNull()) {
        for (int height : kIconHeights) {
            pictures.scaled.append(
                pictures.picture.scaledToHeight(height, Qt::SmoothTransformation));
        }
    }
    return pictures;
}

// Answers as the icon of the picture and its scalings would, which it builds
// on first use from what the thread pool made meanwhile: the scalings are off
// the path to the first window, which asks for every size when it is created.
class MultiSizeIconEngine : public QIconEngine {
public:
    explicit MultiSizeIconEngine(const QString& path)
        : shared(std::make_shared<Shared>(QtConcurrent::run(&ScaleIconPicture, path)))
    {}

    QIconEngine* clone() const override { return new MultiSizeIconEngine(*this); }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return Icon().availableSizes(mode, state);
    }
    void virtual_hook(int id, void* data) override
    {
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool*>(data) = Icon().isNull();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    struct Shared {
        explicit Shared(QFuture<IconPictures> scaling) : scaling(std::move(scaling)) {}
        QFuture<IconPictures> scaling;
        QIcon icon;
        bool built = false;
    };

    const QIcon& Icon() const
    {
        if (!shared->built) {
            shared->built = true;
            const IconPictures pictures = shared->scaling.result();
            shared->scaling = QFuture<IconPictures>();
            if (!pictures.picture.isNull()) {
                shared->icon.addPixmap(QPixmap::fromImage(pictures.picture), QIcon::Normal,
                                       QIcon::Off);
                for (const QImage& scaled : pictures.scaled) {
                    shared->icon.addPixmap(QPixmap::fromImage(scaled), QIcon::Normal, QIcon::Off);
                }
            }
        }
        return shared->icon;
    }

    std::shared_ptr<Shared> shared;
};
}  // namespace

QIcon CreateMultiSizeIcon(const QString& path)
{
    // The window icon and the panels' logo are the same picture: scaled once.
    static QHash<QString, QIcon> made;
    auto known = made.constFind(path);
    if (known == made.constEnd()) {
        known = made.insert(path, QIcon(new MultiSizeIconEngine(path)));
    }
    return *known;
}

void OpenHelpAddress(const QString& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(address.toLatin1()), QUrl::TolerantMode));
}

void CloseModalBoxes()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    QWidget* last = nullptr;
    for (int i = 0; i < kMaxBoxesClosed; ++i) {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == last) {
            return;
        }
        const char* name = box->metaObject()->className();
        // A box that refuses (the saving box does) stays, and holds the ones under it.
        if (!box->close()) {
            qInfo() << "the open box" << name << "stays open";
            return;
        }
        qInfo() << "closed the open box" << name;
        last = box;
    }
}

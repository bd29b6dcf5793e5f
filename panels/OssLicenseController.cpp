#include "panels/OssLicenseController.h"

#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>

namespace {
constexpr char kTitle[] = "title";
constexpr char kContent[] = "content";
constexpr char kFullContent[] = "fullContent";
}  // namespace

// Outside any namespace, as Q_INIT_RESOURCE requires. The notice lives in a
// static library: naming its resource here links it in.
static void InitLicenseResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(licenses);
        return true;
    }();
    Q_UNUSED(registered);
}

OssLicenseController::OssLicenseController(QObject* parent) : QObject(parent)
{
    InitLicenseResource();
}

QVariant OssLicenseController::GetLicenses()
{
    if (licenseList.isNull()) {
        LoadLicenses();
    }
    return licenseList;
}

void OssLicenseController::LoadLicenses()
{
    QFile file(licenseFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "License file" << licenseFile << "could not be opened:" << file.errorString();
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QVariantMap entry;
    entry.insert(QLatin1String(kTitle), QFileInfo(licenseFile).baseName());
    // Nothing reads "content" apart from "fullContent"; both hold the whole text.
    entry.insert(QLatin1String(kContent), text);
    entry.insert(QLatin1String(kFullContent), text);
    licenseList = entry;
    emit LicensesChanged();
}

void OssLicenseController::CopyLicenseAt(int row)
{
    Q_UNUSED(row);
    QGuiApplication::clipboard()->setText(
        licenseList.toMap().value(QLatin1String(kFullContent)).toString(), QClipboard::Clipboard);
}

// The open-source notice shown by the About panel: the embedded licence file,
// read once on first use and kept as one entry {"title", "content",
// "fullContent"}. GUI thread (CopyLicenseAt uses the clipboard).
#pragma once

#include <QObject>
#include <QVariant>

class OssLicenseController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant licenses READ GetLicenses NOTIFY LicensesChanged)

public:
    static constexpr char kLicenseFile[] = ":licenses/License.txt";

    explicit OssLicenseController(QObject* parent = nullptr);

    // Puts the whole notice on the clipboard (there is one entry, so the row
    // does not matter); an empty text before the list was first read.
    Q_INVOKABLE void CopyLicenseAt(int row);

    // Loads the list on the first read (again while it is still null); a
    // null value when the file cannot be opened.
    QVariant GetLicenses();

    // The file read; tests point it at a file of their own.
    void SetLicenseFile(const QString& path) { licenseFile = path; }

signals:
    // The licence file was read; GUI thread.
    void LicensesChanged();

private:
    void LoadLicenses();

    QVariant licenseList;
    QString licenseFile = QString::fromLatin1(kLicenseFile);
};

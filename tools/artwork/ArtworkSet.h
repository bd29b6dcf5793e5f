// Collects the generated files under their resource names and writes the
// resource list (artwork.qrc) that the build compiles into the program.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class ArtworkSet {
public:
    explicit ArtworkSet(const QString& outputDir);

    // alias: the resource path without the leading ":/"; file: relative to the
    // output folder. Every write fails the whole run when the file cannot be written.
    void AddFile(const QString& alias, const QString& file, const QByteArray& content);
    void AddPng(const QString& alias, const QString& file, const QImage& image);
    // Content that is compressed already: the resource compiler stores it as it is.
    void AddCompressed(const QString& alias, const QString& file, const QByteArray& content);

    void Fail(const QString& message);
    bool WriteQrc(const QString& name) const;
    bool Ok() const { return ok; }
    int Count() const { return entries.size(); }

private:
    QString outputDir;
    QList<QPair<QString, QString>> entries;
    QSet<QString> storedAsIs;
    bool ok = true;
};

/*
 * Writes generated artwork below one output folder and remembers, for every added picture, its
 * resource name and relative file. The Add methods end in AddFile, which rewrites a file only when
 * its bytes differ. Errors go to stderr and clear a flag that is never set again, so a run can go
 * on and still report failure at the end. WriteQrc comes last, because it lists just the entries
 * gathered so far.
 */
#include "ArtworkSet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {
// Replaces the file at once with the content; false, after saying why, when it cannot.
bool WriteWhole(const QString& path, const QByteArray& content)
{
    // QSaveFile fills a temporary file and swaps it in on commit, so a failed or short write
    // leaves the old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        std::fprintf(stderr, "artwork: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(out.errorString()));
        return false;
    }
    return true;
}
}  // namespace

ArtworkSet::ArtworkSet(const QString& outputDir) : outputDir(outputDir) {}

void ArtworkSet::AddFile(const QString& alias, const QString& file, const QByteArray& content)
{
    const QString path = outputDir + QLatin1Char('/') + file;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Unchanged files keep their time stamps, so the resources rebuild only
    // for pictures that really changed.
    QFile existing(path);
    if (!(existing.open(QIODevice::ReadOnly) && existing.readAll() == content)) {
        // Windows does not replace a file that is still open here.
        existing.close();
        // The write stands before ok, so it still runs after an earlier failure.
        ok = WriteWhole(path, content) && ok;
    }
    entries.append({alias, file});
}

void ArtworkSet::AddPng(const QString& alias, const QString& file, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0);  // PNG: the strongest compression
    if (!writer.write(image)) {
        std::fprintf(stderr, "artwork: cannot encode %s: %s\n", qPrintable(file),
                     qPrintable(writer.errorString()));
        ok = false;
        // No entry is added, so the resource list does not name a picture that could not be
        // encoded.
        return;
    }
    AddFile(alias, file, bytes);
}

void ArtworkSet::AddCompressed(const QString& alias, const QString& file, const QByteArray& content)
{
    AddFile(alias, file, content);
    storedAsIs.insert(alias);
}

void ArtworkSet::Fail(const QString& message)
{
    std::fprintf(stderr, "artwork: %s\n", qPrintable(message));
    ok = false;
}

bool ArtworkSet::WriteQrc(const QString& name) const
{
    QString text;
    QTextStream stream(&text);
    stream << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const auto& entry : entries) {
        stream << "  <file alias=\"" << entry.first << "\""
               << (storedAsIs.contains(entry.first) ? " compression-algorithm=\"none\"" : "") << ">"
               << entry.second << "</file>\n";
    }
    stream << "</qresource>\n</RCC>\n";
    stream.flush();
    // Always written: its time stamp tells the build that the pictures are current.
    return WriteWhole(outputDir + QLatin1Char('/') + name, text.toUtf8());
}

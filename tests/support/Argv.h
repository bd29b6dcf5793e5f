// argv as a process gets it, built from a list of words; the program name first.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

namespace TestSupport {

class Argv {
public:
    explicit Argv(const QStringList& words)
    {
        storage_ << QByteArray("emulator");
        for (const QString& word : words) {
            storage_ << word.toLocal8Bit();
        }
        for (QByteArray& bytes : storage_) {
            pointers_.push_back(bytes.data());
        }
        pointers_.push_back(nullptr);
    }

    int argc() const { return int(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }

private:
    QList<QByteArray> storage_;
    std::vector<char*> pointers_;
};

}  // namespace TestSupport

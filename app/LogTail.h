// The last lines of a text file, read from its end only, so that a log of any
// size costs no more than the bytes asked for. Any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// At most maxLines lines from the last maxBytes bytes of the file, oldest
// first, without their line ends; empty lines are left out. A line cut by the
// byte bound is left out too, unless it is the only one (then its end is
// kept). Empty when the file cannot be read.
QStringList ReadLogTail(const QString& path, int maxLines, qint64 maxBytes);

#pragma once

// The genre text of an ID3 tag as song rows show it: a piece (pieces stand between "; ") that
// refers to the ID3v1 genre table, as version 2.3 tags write it ("(17)", "(17)Rock", the text
// after the reference refining it) or as a bare number ("17"), reads as the table's name
// ("Rock"), as FFmpeg has always shown these; other pieces stay as they are. Qt Core only; any
// thread.

#include <QString>

#include <optional>

class Id3Genre {
public:
    // The names of the table's codes 0..191.
    static std::optional<QString> tableName(int code);
    // The text with each referring piece replaced by its name.
    static QString named(const QString& text);
};

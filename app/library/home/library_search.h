#pragma once

// The search of the home screen: whether the field is open and its text as typed. Matching uses
// the text trimmed and lower-cased, so a text of blanks is no search. A plain value; UI thread.

#include "app/library/home/library_lists.h"

#include <QString>

class LibrarySearch {
public:
    bool searching() const { return m_searching; }
    const QString& text() const { return m_text; }
    // The text trimmed and lower-cased.
    QString query() const { return LibraryLists::query(m_text); }
    bool hasQuery() const { return !query().isEmpty(); }

    void open() { m_searching = true; }
    // Closes the field and empties the text.
    void close();
    // False when the text is the same.
    bool setText(const QString& text);

private:
    bool m_searching = false;
    QString m_text;
};

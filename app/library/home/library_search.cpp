/*
 * Closing also drops the text, so hasQuery() turns false together with searching().
 */
#include "app/library/home/library_search.h"

void LibrarySearch::close() {
    m_searching = false;
    m_text.clear();
}

bool LibrarySearch::setText(const QString& text) {
    if (text == m_text) {
        return false;
    }
    m_text = text;
    return true;
}

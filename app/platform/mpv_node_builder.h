#pragma once

#include <mpv/client.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <utility>
#include <vector>

// Owns the storage of the mpv_node trees of one request; libmpv copies them during the call, so
// the builder only has to outlive the call that hands them over.
class MpvNodeBuilder {
public:
    mpv_node string(const QString& text);
    mpv_node array(std::vector<mpv_node> items);
    mpv_node map(const std::vector<std::pair<QString, mpv_node>>& items);
    mpv_node strings(const QStringList& texts);

private:
    std::deque<QByteArray> m_strings;
    std::deque<std::vector<mpv_node>> m_values;
    std::deque<std::vector<char*>> m_keys;
    std::deque<mpv_node_list> m_lists;
};

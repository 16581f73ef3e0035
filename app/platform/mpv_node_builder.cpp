/*
 * Builds mpv_node trees from Qt strings and lists, leaf nodes first. The nodes only point into the
 * builder's deques, whose elements stay in place as more are appended, so earlier nodes remain
 * valid while the tree grows.
 */
#include "app/platform/mpv_node_builder.h"

mpv_node MpvNodeBuilder::string(const QString& text) {
    QByteArray& bytes = m_strings.emplace_back(text.toUtf8());
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = bytes.data();
    return node;
}

mpv_node MpvNodeBuilder::array(std::vector<mpv_node> items) {
    auto& values = m_values.emplace_back(std::move(items));
    mpv_node_list& list = m_lists.emplace_back();
    list.num = static_cast<int>(values.size());
    list.values = values.data();
    list.keys = nullptr;
    mpv_node node{};
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    return node;
}

mpv_node MpvNodeBuilder::map(const std::vector<std::pair<QString, mpv_node>>& items) {
    auto& values = m_values.emplace_back();
    auto& keys = m_keys.emplace_back();
    for (const auto& [key, value] : items) {
        keys.push_back(m_strings.emplace_back(key.toUtf8()).data());
        values.push_back(value);
    }
    mpv_node_list& list = m_lists.emplace_back();
    list.num = static_cast<int>(values.size());
    // Taken after the loop, because push_back may move a vector's buffer; from here on neither
    // vector may change.
    list.values = values.data();
    list.keys = keys.data();
    mpv_node node{};
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    return node;
}

mpv_node MpvNodeBuilder::strings(const QStringList& texts) {
    std::vector<mpv_node> items;
    items.reserve(static_cast<size_t>(texts.size()));
    for (const QString& text : texts) {
        items.push_back(string(text));
    }
    // Moving the vector keeps the string pointers, which lead into m_strings.
    return array(std::move(items));
}

#pragma once

// Helpers of the channel library's tests: readable values, hex bytes and case names.

#include "engine/encodable_value.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace engine {

// Found by GoogleTest through argument-dependent lookup.
void PrintTo(const EncodableValue& value, std::ostream* out);

} // namespace engine

namespace engine_test {

// Space-separated hex, the form the golden tables are written in.
inline std::string hexOf(const QByteArray& bytes) {
    return bytes.toHex(' ').toStdString();
}

// Bytes from hex text; spaces are ignored.
inline QByteArray bytesOf(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex));
}

// Names a TEST_P instantiation after its case's name field.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& instance) {
    return instance.param.name;
}

} // namespace engine_test

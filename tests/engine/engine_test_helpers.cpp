/*
 * Prints an EncodableValue as readable text for failed assertions, walking lists and maps by
 * recursion.
 */
#include "engine_test_helpers.h"

namespace engine {

void PrintTo(const EncodableValue& value, std::ostream* out) {
    // There is no default, so compilers can warn when a new type is not handled.
    switch (value.type()) {
    case EncodableValue::Type::Null:
        *out << "null";
        return;
    case EncodableValue::Type::Bool:
        *out << (*value.asBool() ? "true" : "false");
        return;
    // The width is printed because int32 5 and int64 5 compare equal and would look the same
    // without it.
    case EncodableValue::Type::Int32:
        *out << "int32 " << *value.asInteger();
        return;
    case EncodableValue::Type::Int64:
        *out << "int64 " << *value.asInteger();
        return;
    case EncodableValue::Type::Double:
        *out << "double " << *value.asDouble();
        return;
    case EncodableValue::Type::String:
        *out << '"' << value.asString()->toStdString() << '"';
        return;
    // The size is the full one, but at most 16 bytes follow as hex, which keeps long data short in
    // the output.
    case EncodableValue::Type::Bytes:
        *out << "bytes[" << value.asBytes()->size() << "] "
             << value.asBytes()->left(16).toHex(' ').toStdString();
        return;
    case EncodableValue::Type::List: {
        *out << '[';
        // The separator is empty for the first element only, so a list of 1 and 2 prints as [int32
        // 1, int32 2].
        const char* separator = "";
        for (const EncodableValue& element : *value.asList()) {
            *out << separator;
            PrintTo(element, out);
            separator = ", ";
        }
        *out << ']';
        return;
    }
    case EncodableValue::Type::Map: {
        *out << '{';
        const char* separator = "";
        for (const auto& [key, element] : *value.asMap()) {
            *out << separator;
            PrintTo(key, out);
            *out << ": ";
            PrintTo(element, out);
            separator = ", ";
        }
        *out << '}';
        return;
    }
    }
}

} // namespace engine

/*
 * Converts values, method calls and reply envelopes to a tagged binary layout and back. The encode
 * functions run a Writer over one growing buffer and take the bytes out at the end; the decode
 * functions run a Reader, a single cursor over borrowed bytes, and throw DecodeError at the first
 * violation. Both recurse through lists and maps. Both also count double padding from the first
 * byte of the message, so whatever precedes a value, such as an envelope byte or a method name,
 * changes its padding.
 */
#include "engine/standard_codec.h"

#include "engine/wire_format.h"

#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

using wire::Tag;

// Writes values into one message; offsets (for double alignment) count from the message start.
// Manages its own buffer (grown geometrically, written through a pointer), since appending to a
// QByteArray byte by byte dominated the encoding time.
class Writer {
public:
    // Cuts off the spare room that grow() left behind the written bytes. It needs an rvalue
    // because it gives the buffer away, which ends the writer's use.
    QByteArray finish() && {
        buffer_.truncate(used_);
        return std::move(buffer_);
    }

    void byte(std::uint8_t value) { *grow(1) = static_cast<char>(value); }

    void size(qsizetype count) { writeSize(grow(sizeLength(count)), count); }

    void raw(const char* data, qsizetype count) {
        if (count > 0) {
            std::memcpy(grow(count), data, static_cast<std::size_t>(count));
        }
    }

    // Writes the size and the UTF-8 bytes but no tag, which the caller must have written. Pure
    // ASCII takes one byte per unit, so its size is known up front and the encoder is not needed.
    void string(const QString& text) {
        const qsizetype length = text.size();
        const QChar* units = text.constData();
        qsizetype ascii = 0;
        while (ascii < length && units[ascii].unicode() < 0x80) {
            ++ascii;
        }
        if (ascii == length) {
            size(length);
            char* out = grow(length);
            for (qsizetype i = 0; i < length; ++i) {
                out[i] = static_cast<char>(units[i].unicode());
            }
            return;
        }
        // Room for the longest possible UTF-8 form behind the longest size that could need;
        // the bytes move down when the real size is shorter.
        const qsizetype maximum = encoder_.requiredSpace(length);
        // A maximum of 70,000 bytes reserves a 5-byte size; if the text then encodes to 40,000
        // bytes, its size takes 3 and the text moves down by 2.
        const qsizetype reservedHeader = sizeLength(maximum);
        const qsizetype start = used_;
        // This pointer and those derived from it stay valid because nothing grows the buffer again
        // before the text is in place.
        char* header = grow(reservedHeader + maximum);
        char* const end = encoder_.appendToBuffer(header + reservedHeader, text);
        const qsizetype actual = end - (header + reservedHeader);
        const qsizetype actualHeader = sizeLength(actual);
        if (actualHeader != reservedHeader) {
            // The two ranges overlap whenever the text is longer than the shift, which rules out
            // memcpy.
            std::memmove(header + actualHeader, header + reservedHeader,
                         static_cast<std::size_t>(actual));
        }
        writeSize(header, actual);
        // Until here used_ covers the whole reservation; this gives the unused part back so that
        // the next write follows the text directly.
        used_ = start + actualHeader + actual;
    }

    void value(const EncodableValue& value) {
        switch (value.type()) {
        case EncodableValue::Type::Null:
            tag(Tag::Null);
            return;
        case EncodableValue::Type::Bool:
            tag(*value.asBool() ? Tag::True : Tag::False);
            return;
        case EncodableValue::Type::Int32:
        case EncodableValue::Type::Int64: {
            // The number decides the width, not its stored type: an Int64 holding 5 goes out in 4
            // bytes, while 2,147,483,648, one past the int32 maximum, takes 8.
            const std::int64_t number = *value.asInteger();
            if (number >= std::numeric_limits<std::int32_t>::min() &&
                number <= std::numeric_limits<std::int32_t>::max()) {
                tag(Tag::Int32);
                little(static_cast<std::int32_t>(number));
            } else {
                tag(Tag::Int64);
                little(number);
            }
            return;
        }
        case EncodableValue::Type::Double: {
            tag(Tag::Float64);
            // Computed after the tag is written. For an alignment of 8, a tag at offset 0 leaves
            // used_ at 1 and gives 7 zero bytes; a tag at offset 7 leaves it at 8, where the outer
            // modulo turns 8 into 0.
            const qsizetype padding = (wire::kFloat64Alignment - used_ % wire::kFloat64Alignment) %
                                      wire::kFloat64Alignment;
            if (padding > 0) {
                std::memset(grow(padding), 0, static_cast<std::size_t>(padding));
            }
            // The double travels as its bit pattern, so little() can put it in byte order like an
            // integer.
            std::uint64_t bits = 0;
            const double number = *value.asDouble();
            std::memcpy(&bits, &number, sizeof bits);
            little(bits);
            return;
        }
        case EncodableValue::Type::String: {
            tag(Tag::String);
            string(*value.asString());
            return;
        }
        case EncodableValue::Type::Bytes: {
            tag(Tag::ByteList);
            const QByteArray& bytes = *value.asBytes();
            size(bytes.size());
            raw(bytes.constData(), bytes.size());
            return;
        }
        case EncodableValue::Type::List: {
            tag(Tag::List);
            const EncodableList& list = *value.asList();
            size(static_cast<qsizetype>(list.size()));
            for (const EncodableValue& element : list) {
                this->value(element);
            }
            return;
        }
        case EncodableValue::Type::Map: {
            tag(Tag::Map);
            const EncodableMap& map = *value.asMap();
            // Counts entries, not values: a map of 2 entries announces 2, although 4 values
            // follow.
            size(static_cast<qsizetype>(map.size()));
            for (const auto& [key, element] : map) {
                // Keys are written as full values with their own tags, so they need not be
                // strings. The reader relies on each key coming directly before its value.
                this->value(key);
                this->value(element);
            }
            return;
        }
        }
    }

private:
    void tag(Tag t) { byte(static_cast<std::uint8_t>(t)); }

    template <typename T> void little(T number) {
        const T encoded = qToLittleEndian(number);
        // The target offset can be odd, so the bytes are copied in rather than stored through a T
        // pointer.
        std::memcpy(grow(sizeof encoded), &encoded, sizeof encoded);
    }

    // Bytes the compact size of count takes.
    static qsizetype sizeLength(qsizetype count) {
        // Must agree with writeSize branch for branch, since callers reserve this many bytes for
        // it to fill. A size below the 16-bit marker is its own single byte; 1,000 takes a marker
        // and 2 bytes, 70,000 a marker and 4.
        if (count < wire::kSizeUint16Marker) {
            return 1;
        }
        if (count <= std::numeric_limits<std::uint16_t>::max()) {
            return 3;
        }
        if (static_cast<std::uint64_t>(count) <= std::numeric_limits<std::uint32_t>::max()) {
            return 5;
        }
        throw std::length_error("channel value too large for the standard codec");
    }

    // Needs room at out for sizeLength(count) bytes and a count that sizeLength accepted, because
    // the last branch narrows to 32 bits without a check. For example, 1,000 becomes the 16-bit
    // marker followed by E8 03.
    static void writeSize(char* out, qsizetype count) {
        if (count < wire::kSizeUint16Marker) {
            out[0] = static_cast<char>(count);
        } else if (count <= std::numeric_limits<std::uint16_t>::max()) {
            out[0] = static_cast<char>(wire::kSizeUint16Marker);
            qToLittleEndian(static_cast<std::uint16_t>(count), out + 1);
        } else {
            out[0] = static_cast<char>(wire::kSizeUint32Marker);
            qToLittleEndian(static_cast<std::uint32_t>(count), out + 1);
        }
    }

    // Makes room for count more bytes and returns where they start.
    char* grow(qsizetype count) {
        // Doubling keeps the total copying proportional to the message. The exact need wins when
        // one write is larger than that, and the first allocation is at least 64 bytes: a full
        // 64-byte buffer asked for 1 more becomes 128, asked for 100 more becomes 164.
        if (used_ + count > buffer_.size()) {
            buffer_.resize(std::max({buffer_.size() * 2, used_ + count, qsizetype{64}}));
        }
        // Taken after the resize, which may move the buffer. For the same reason a returned
        // pointer must be filled before the next grow().
        char* out = buffer_.data() + used_;
        used_ += count;
        return out;
    }

    QByteArray buffer_;
    qsizetype used_ = 0;
    // Stateless, so an unpaired surrogate at the end of one string is not held back and joined to
    // the next string.
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// Reads values from one message, checking every size against the bytes that remain before
// touching or allocating anything.
class Reader {
public:
    // Borrows the bytes without copying, so the message must outlive the reader. They are viewed
    // as unsigned so that tags and sizes above 127 do not turn negative.
    explicit Reader(QByteArrayView message)
        : data_(reinterpret_cast<const unsigned char*>(message.data())),
          size_(static_cast<std::size_t>(message.size())), reserveBudget_(size_) {}

    bool atEnd() const { return position_ == size_; }
    // Cannot wrap, because position_ is advanced only over bytes already checked to be there and
    // so never passes size_.
    std::size_t remaining() const { return size_ - position_; }
    std::size_t position() const { return position_; }

    std::uint8_t byte() {
        need(1);
        return data_[position_++];
    }

    void expectEnd() const {
        if (!atEnd()) {
            fail(QStringLiteral("%1 trailing bytes").arg(remaining()));
        }
    }

    // Reads one tag and what belongs to it, recursing for container contents. depth is the number
    // of containers around this value, 0 at the top.
    EncodableValue value(int depth) {
        const std::size_t start = position_;
        const std::uint8_t tagByte = byte();
        switch (static_cast<Tag>(tagByte)) {
        case Tag::Null:
            return {};
        case Tag::True:
            return EncodableValue(true);
        case Tag::False:
            return EncodableValue(false);
        case Tag::Int32:
            return EncodableValue(little<std::int32_t>());
        case Tag::Int64:
            return EncodableValue(little<std::int64_t>());
        case Tag::Float64: {
            const std::size_t padding =
                (wire::kFloat64Alignment - position_ % wire::kFloat64Alignment) %
                wire::kFloat64Alignment;
            // Checked before the cursor moves; otherwise a message cut inside the padding would
            // push position_ past the end and make remaining() wrap.
            need(padding);
            position_ += padding;
            const std::uint64_t bits = little<std::uint64_t>();
            double number = 0;
            std::memcpy(&number, &bits, sizeof number);
            return EncodableValue(number);
        }
        case Tag::String:
            return EncodableValue(string());
        case Tag::ByteList: {
            const std::size_t length = counted(1);
            const char* bytes = reinterpret_cast<const char*>(data_ + position_);
            position_ += length;
            // This constructor copies the bytes, so the decoded value does not depend on the
            // message staying alive.
            return EncodableValue(QByteArray(bytes, static_cast<qsizetype>(length)));
        }
        case Tag::List: {
            enter(depth, start);
            // Every element takes at least its tag byte.
            const std::size_t count = counted(1);
            EncodableList list;
            list.reserve(reservable(count));
            for (std::size_t i = 0; i < count; ++i) {
                list.push_back(value(depth + 1));
            }
            return EncodableValue(std::move(list));
        }
        case Tag::Map: {
            enter(depth, start);
            // Every entry takes at least a key tag and a value tag.
            const std::size_t count = counted(2);
            EncodableMap map;
            map.reserve(reservable(count));
            for (std::size_t i = 0; i < count; ++i) {
                // Key and value are read in separate statements because both move the cursor, and
                // C++ does not fix the order in which function arguments are evaluated.
                EncodableValue key = mapKey(depth + 1);
                EncodableValue element = value(depth + 1);
                map.insert(std::move(key), std::move(element));
            }
            return EncodableValue(std::move(map));
        }
        }
        // Reached by a tag byte that matches no case. fail() never returns, so no value is needed
        // here.
        fail(QStringLiteral("unknown type tag %1 at byte %2").arg(tagByte).arg(start));
    }

private:
    // Short string keys repeat across the maps of one message (a probe answer has the same
    // keys in every entry); decoding each once and sharing the QString saves an allocation and
    // a conversion per entry. Bounded, so hostile input cannot grow the cache.
    static constexpr std::size_t kInternedKeyLength = 64;
    // Once this many keys are held, further new ones still decode normally but are not shared.
    static constexpr std::size_t kInternedKeys = 256;

    EncodableValue mapKey(int depth) {
        // Looks at the tag without consuming it, so value() can read it itself. At the end of the
        // message value() also raises the error for the missing key.
        if (position_ >= size_ || data_[position_] != static_cast<std::uint8_t>(Tag::String)) {
            return value(depth);
        }
        ++position_;
        const std::size_t length = counted(1);
        if (length > kInternedKeyLength) {
            return EncodableValue(text(length));
        }
        // The lookup uses the raw UTF-8 bytes, so a repeated key costs a hash and a comparison but
        // no conversion.
        const std::string_view bytes(reinterpret_cast<const char*>(data_ + position_), length);
        if (const auto found = internedKeys_.find(bytes); found != internedKeys_.end()) {
            // A hit skips text(), which otherwise moves the cursor, so the key's bytes must be
            // stepped over here.
            position_ += length;
            return EncodableValue(found->second);
        }
        QString key = text(length);
        if (internedKeys_.size() < kInternedKeys) {
            internedKeys_.emplace(bytes, key);
        }
        return EncodableValue(std::move(key));
    }

    // A string's size and bytes, after its tag.
    QString string() { return text(counted(1)); }

    // The next length bytes (already checked to be there) as lenient UTF-8.
    QString text(std::size_t length) {
        const char* bytes = reinterpret_cast<const char*>(data_ + position_);
        position_ += length;
        return QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    }

    [[noreturn]] void fail(const QString& what) const { throw DecodeError(what); }

    void need(std::size_t count) const {
        // Compares with what remains instead of adding count to position_, a sum that could
        // overflow.
        if (count > remaining()) {
            fail(QStringLiteral("needs %1 bytes at byte %2, %3 remain")
                     .arg(count)
                     .arg(position_)
                     .arg(remaining()));
        }
    }

    template <typename T> T little() {
        need(sizeof(T));
        T number;
        std::memcpy(&number, data_ + position_, sizeof number);
        position_ += sizeof number;
        return qFromLittleEndian(number);
    }

    // Longer forms than necessary are accepted: a 16-bit size holding 5 reads as 5, though the
    // writer would use one byte.
    std::size_t size() {
        const std::uint8_t first = byte();
        if (first < wire::kSizeUint16Marker) {
            return first;
        }
        if (first == wire::kSizeUint16Marker) {
            return little<std::uint16_t>();
        }
        return little<std::uint32_t>();
    }

    // Reads a size of items taking at least bytesPerItem each and checks that they fit.
    std::size_t counted(std::size_t bytesPerItem) {
        const std::size_t sizeAt = position_;
        const std::size_t count = size();
        // The size's own bytes are already consumed, so they do not count as room. Dividing avoids
        // the overflow that multiplying count could cause: with 7 bytes left and 2 per entry, 3
        // entries pass and 4 fail.
        if (count > remaining() / bytesPerItem) {
            fail(QStringLiteral("size %1 at byte %2 exceeds the %3 bytes that remain")
                     .arg(count)
                     .arg(sizeAt)
                     .arg(remaining()));
        }
        return count;
    }

    // How many of count announced items to reserve room for. Every item present takes at least one
    // byte, so a well-formed message never announces more items in total than it has bytes; a
    // shared budget of that many items keeps hostile nested sizes from reserving more than a
    // small multiple of the message.
    std::size_t reservable(std::size_t count) {
        // In a 100-byte message, a list announcing 80 items is granted 80; a list inside it
        // announcing 30 gets the last 20. The grant limits just the reservation: the loops still
        // read the full count, and the container grows as needed.
        const std::size_t granted = std::min(count, reserveBudget_);
        reserveBudget_ -= granted;
        return granted;
    }

    void enter(int depth, std::size_t at) const {
        // Depth starts at 0, so a limit of 3 would accept containers at depths 0, 1 and 2 and
        // reject one inside those. Plain values are not checked, since they do not recurse.
        if (depth >= wire::kMaxNestingDepth) {
            fail(QStringLiteral("nesting deeper than %1 at byte %2")
                     .arg(wire::kMaxNestingDepth)
                     .arg(at));
        }
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    // Initialised from size_, so it has to stay declared after it.
    std::size_t reserveBudget_;
    // Views into the message, valid while it is being read.
    std::unordered_map<std::string_view, QString> internedKeys_;
};

} // namespace

MethodReply MethodReply::success(EncodableValue value) {
    MethodReply reply;
    reply.kind = Kind::Success;
    reply.value = std::move(value);
    return reply;
}

MethodReply MethodReply::error(QString code, std::optional<QString> message,
                               EncodableValue details) {
    MethodReply reply;
    reply.kind = Kind::Error;
    reply.errorCode = std::move(code);
    reply.errorMessage = std::move(message);
    reply.errorDetails = std::move(details);
    return reply;
}

MethodReply MethodReply::notImplemented() {
    // Relies on the default of kind, which is NotImplemented.
    return {};
}

QByteArray StandardCodec::encode(const EncodableValue& value) {
    Writer writer;
    writer.value(value);
    return std::move(writer).finish();
}

EncodableValue StandardCodec::decode(QByteArrayView message) {
    Reader reader(message);
    EncodableValue value = reader.value(0);
    reader.expectEnd();
    return value;
}

QByteArray StandardCodec::encodeMethodCall(const MethodCall& call) {
    Writer writer;
    // The tag is written by hand because string() leaves it out. The bytes equal those of value()
    // for the same text, without wrapping the name in an EncodableValue.
    writer.byte(static_cast<std::uint8_t>(Tag::String));
    writer.string(call.method);
    writer.value(call.arguments);
    return std::move(writer).finish();
}

MethodCall StandardCodec::decodeMethodCall(QByteArrayView message) {
    Reader reader(message);
    EncodableValue method = reader.value(0);
    if (!method.asString()) {
        throw DecodeError(QStringLiteral("method name is not a string"));
    }
    MethodCall call{*method.asString(), {}};
    // Tested first because value() throws at the end of the message, while a call without
    // arguments is valid.
    if (!reader.atEnd()) {
        call.arguments = reader.value(0);
    }
    reader.expectEnd();
    return call;
}

QByteArray StandardCodec::encodeSuccess(const EncodableValue& value) {
    Writer writer;
    // The envelope byte takes offset 0 and counts for alignment: with an alignment of 8, a double
    // result gets 6 padding bytes here but 7 from encode().
    writer.byte(wire::kEnvelopeSuccess);
    writer.value(value);
    return std::move(writer).finish();
}

QByteArray StandardCodec::encodeError(const QString& code, const std::optional<QString>& message,
                                      const EncodableValue& details) {
    Writer writer;
    writer.byte(wire::kEnvelopeError);
    writer.byte(static_cast<std::uint8_t>(Tag::String));
    writer.string(code);
    if (message) {
        writer.byte(static_cast<std::uint8_t>(Tag::String));
        writer.string(*message);
    } else {
        // An absent message still takes its place as a null, since the reader tells the three
        // parts apart by position alone.
        writer.byte(static_cast<std::uint8_t>(Tag::Null));
    }
    writer.value(details);
    return std::move(writer).finish();
}

MethodReply StandardCodec::decodeReply(QByteArrayView reply) {
    // Has to come before the envelope is read, because byte() would throw on an empty reply.
    if (reply.isEmpty()) {
        return MethodReply::notImplemented();
    }
    Reader reader(reply);
    const std::uint8_t envelope = reader.byte();
    if (envelope == wire::kEnvelopeSuccess) {
        EncodableValue value = reader.value(0);
        reader.expectEnd();
        return MethodReply::success(std::move(value));
    }
    if (envelope != wire::kEnvelopeError) {
        throw DecodeError(QStringLiteral("unknown reply envelope %1").arg(envelope));
    }
    EncodableValue code = reader.value(0);
    if (!code.asString()) {
        throw DecodeError(QStringLiteral("error code is not a string"));
    }
    EncodableValue message = reader.value(0);
    if (!message.isNull() && !message.asString()) {
        throw DecodeError(QStringLiteral("error message is neither a string nor null"));
    }
    // The details must be present even when null; an error reply ending after its message throws
    // here.
    EncodableValue details = reader.value(0);
    reader.expectEnd();
    std::optional<QString> text;
    // A null message leaves text without a value, which keeps it distinct from a message that is
    // an empty string.
    if (const QString* string = message.asString()) {
        text = *string;
    }
    return MethodReply::error(*code.asString(), std::move(text), std::move(details));
}

} // namespace engine

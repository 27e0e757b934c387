// Finding a deflate stream's final block means reading every block before it
// to its end-of-block code: the symbols are decoded (through one table per
// Huffman code) but nothing is written out.
#include "imaging/DeflateJoin.h"

#include <array>
#include <cstdint>
#include <vector>

namespace imaging {

namespace {

// The stream's bits, least significant first; reads past the end give zeros
// and are caught by the caller through position().
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : begin_(data), at_(data), end_(data + size) {}

    uint32_t peek(int n) {
        if (count_ < n) refill();
        return uint32_t(buffer_ & ((uint64_t(1) << n) - 1));
    }
    void drop(int n) {
        buffer_ >>= n;
        count_ -= n;
    }
    uint32_t take(int n) {
        const uint32_t v = peek(n);
        drop(n);
        return v;
    }
    void alignToByte() { drop(count_ % 8); }
    // Whether bits past the end were taken (they read as zeros).
    bool overrun() const { return size_t(count_) < padding_ * 8; }
    size_t position() const { return size_t(at_ - begin_) * 8 + padding_ * 8 - size_t(count_); }

private:
    void refill() {
        while (count_ <= 56) {
            if (at_ < end_) {
                buffer_ |= uint64_t(*at_++) << count_;
            } else {
                ++padding_;
            }
            count_ += 8;
        }
    }

    const uint8_t* begin_;
    const uint8_t* at_;
    const uint8_t* end_;
    uint64_t buffer_ = 0;
    int count_ = 0;
    size_t padding_ = 0;
};

// A canonical Huffman code as one lookup table indexed by the next `bits`
// bits of the stream: each entry holds symbol << 4 | code length (0: no code).
struct Code {
    std::vector<uint16_t> table;
    int bits = 0;

    bool build(const uint8_t* lengths, int symbols) {
        std::array<int, 16> count{}, next{};
        bits = 0;
        for (int s = 0; s < symbols; ++s) {
            ++count[lengths[s]];
            if (lengths[s] > bits) bits = lengths[s];
        }
        count[0] = 0;
        int code = 0;
        for (int len = 1; len <= 15; ++len) {
            code = (code + count[size_t(len - 1)]) << 1;
            next[size_t(len)] = code;
            if (count[size_t(len)] > (1 << len)) return false;
        }
        table.assign(size_t(1) << bits, 0);
        for (int s = 0; s < symbols; ++s) {
            const int len = lengths[s];
            if (len == 0) continue;
            const int value = next[size_t(len)]++;
            if (value >= (1 << len)) return false;  // more codes than the length allows
            int reversed = 0;
            for (int i = 0; i < len; ++i) reversed |= ((value >> i) & 1) << (len - 1 - i);
            for (int k = reversed; k < (1 << bits); k += 1 << len)
                table[size_t(k)] = uint16_t(s << 4 | len);
        }
        return true;
    }

    // The next symbol, or -1 where the code has no entry.
    int decode(BitReader& in) const {
        const uint16_t entry = table[in.peek(bits)];
        if ((entry & 15) == 0) return -1;
        in.drop(entry & 15);
        return entry >> 4;
    }
};

constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool readDynamicCodes(BitReader& in, Code& literals, Code& distances) {
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int literalCount = int(in.take(5)) + 257, distanceCount = int(in.take(5)) + 1;
    const int lengthCodes = int(in.take(4)) + 4;
    uint8_t codeLengths[19] = {};
    for (int i = 0; i < lengthCodes; ++i) codeLengths[kOrder[i]] = uint8_t(in.take(3));
    Code lengthCode;
    if (literalCount > 286 || distanceCount > 30 || !lengthCode.build(codeLengths, 19))
        return false;
    uint8_t lengths[286 + 30] = {};
    for (int i = 0; i < literalCount + distanceCount;) {
        const int symbol = lengthCode.decode(in);
        int repeat = 1, value = symbol;
        if (symbol < 0) return false;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + int(in.take(2));
        } else if (symbol == 17) {
            value = 0;
            repeat = 3 + int(in.take(3));
        } else if (symbol == 18) {
            value = 0;
            repeat = 11 + int(in.take(7));
        }
        if (i + repeat > literalCount + distanceCount) return false;
        for (; repeat > 0; --repeat) lengths[i++] = uint8_t(value);
    }
    return lengths[256] != 0 && literals.build(lengths, literalCount) &&
           distances.build(lengths + literalCount, distanceCount);
}

// Reads one Huffman-coded block's symbols up to its end-of-block code.
bool skipSymbols(BitReader& in, const Code& literals, const Code& distances) {
    for (;;) {
        if (in.overrun()) return false;  // a cut stream would read zeros forever
        const int symbol = literals.decode(in);
        if (symbol < 0 || symbol > 285) return false;
        if (symbol == 256) return true;
        if (symbol < 256) continue;
        in.take(kLengthExtra[symbol - 257]);
        const int distance = distances.bits ? distances.decode(in) : -1;
        if (distance < 0 || distance > 29) return false;
        in.take(kDistanceExtra[distance]);
    }
}

const std::pair<Code, Code>& fixedCodes() {
    static const std::pair<Code, Code> codes = [] {
        uint8_t lengths[288];
        for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        uint8_t distance[30];
        for (uint8_t& d : distance) d = 5;
        std::pair<Code, Code> made;
        made.first.build(lengths, 288);
        made.second.build(distance, 30);
        return made;
    }();
    return codes;
}

}  // namespace

bool continueDeflateStream(QByteArray& stream) {
    const size_t size = size_t(stream.size());
    BitReader in(reinterpret_cast<const uint8_t*>(stream.constData()), size);
    Code literals, distances;
    size_t finalHeader = 0;
    for (bool final = false; !final;) {
        finalHeader = in.position();
        final = in.take(1) != 0;
        const uint32_t type = in.take(2);
        if (type == 0) {
            in.alignToByte();
            const uint32_t length = in.take(16), check = in.take(16);
            if ((length ^ 0xFFFFu) != check) return false;
            for (uint32_t i = 0; i < length; ++i) in.take(8);
        } else if (type == 1) {
            if (!skipSymbols(in, fixedCodes().first, fixedCodes().second)) return false;
        } else if (type == 2) {
            if (!readDynamicCodes(in, literals, distances) || !skipSymbols(in, literals, distances))
                return false;
        } else {
            return false;
        }
        if (in.overrun()) return false;
    }
    const size_t end = in.position();
    if ((end + 7) / 8 != size) return false;  // trailing bytes: not one stream

    auto* bytes = reinterpret_cast<uint8_t*>(stream.data());
    bytes[finalHeader / 8] &= uint8_t(~(1u << (finalHeader % 8)));
    if (end % 8 != 0) bytes[size - 1] &= uint8_t((1u << (end % 8)) - 1);
    // An empty stored block: three zero header bits, zeros to the byte boundary,
    // then its length 0 and the length's complement.
    stream.resize(qsizetype((end + 3 + 7) / 8), '\0');
    stream.append("\x00\x00\xFF\xFF", 4);
    return true;
}

}  // namespace imaging

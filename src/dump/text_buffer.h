#pragma once
// A growable character buffer written through a raw pointer: room for a
// known maximum is made once, the texts are put in place, and the end is
// moved to where writing stopped. Unlike std::string, growing never fills.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace tessary {

class TTextBuffer {
public:
    // Where count more characters can be written; commit(end) keeps them.
    char* reserveTail(std::size_t count)
    {
        if (count > fCapacity - fSize) grow(fSize + count);
        return fData.get() + fSize;
    }
    void commit(const char* end) { fSize = static_cast<std::size_t>(end - fData.get()); }

    void append(std::string_view text)
    {
        // An empty buffer has no storage to copy nothing into.
        if (text.empty()) return;
        char* p = reserveTail(text.size());
        std::memcpy(p, text.data(), text.size());
        fSize += text.size();
    }
    void clear() { fSize = 0; }

    [[nodiscard]] std::string_view view() const { return {fData.get(), fSize}; }
    [[nodiscard]] std::size_t size() const { return fSize; }

private:
    void grow(std::size_t needed)
    {
        std::size_t capacity = fCapacity < 4096 ? 4096 : fCapacity;
        while (capacity < needed) capacity *= 2;
        std::unique_ptr<char[]> data(new char[capacity]);
        if (fSize > 0) std::memcpy(data.get(), fData.get(), fSize);
        fData = std::move(data);
        fCapacity = capacity;
    }

    std::unique_ptr<char[]> fData;
    std::size_t fSize = 0;
    std::size_t fCapacity = 0;
};

}  // namespace tessary

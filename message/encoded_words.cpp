#include "message/encoded_words.h"

#include <span>

#include "message/base64.h"

namespace quillpost {
namespace {

constexpr std::size_t kLongestWord = 75;

std::string Word(std::string_view prefix, std::string_view piece) {
    std::string word(prefix);
    const std::size_t start = word.size();
    word.resize(start + EncodedBase64Length(piece.size()));
    EncodeBase64Into(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()),
                     reinterpret_cast<uint8_t*>(word.data() + start));
    return word + "?=";
}

}  // namespace

std::vector<std::string> EncodedWords(std::string_view text, MessageCharset charset) {
    const std::string prefix = "=?" + std::string(CharsetLabel(charset)) + "?B?";
    // Whole groups of 3 bytes, as many as the word's length allows.
    const std::size_t longestPiece = (kLongestWord - prefix.size() - 2) / 4 * 3;
    std::vector<std::string> words;
    while (!text.empty()) {
        std::size_t length = std::min(longestPiece, text.size());
        while (length < text.size() &&
               !StartsCharacter(static_cast<uint8_t>(text[length]), charset)) {
            --length;
        }
        words.push_back(Word(prefix, text.substr(0, length)));
        text.remove_prefix(length);
    }
    return words;
}

std::string FoldedWords(const std::vector<std::string>& words) {
    std::string folded;
    for (const std::string& word : words) {
        folded += (folded.empty() ? "" : "\r\n ") + word;
    }
    return folded;
}

}  // namespace quillpost

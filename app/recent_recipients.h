#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quillpost {

// The addresses letters went to, newest first, kept in a small file of the user's data folder
// that the user alone can read (one JSON array, written whole or not at all). An entry is the
// address, or "Имя <address>" when it was sent with a name; the same address is kept once, as it
// went out last. At most kMaxEntries are kept.
class RecentRecipients {
  public:
    static constexpr int kMaxEntries = 500;

    // The list as stored; empty when there is none.
    static QStringList Load();

    // Puts the entries of the sent lists in front, in their order, and stores the list; false
    // when the file cannot be written. Lists that are no address lists add nothing, and neither
    // do the addresses (as typed) the letter did not go to.
    static bool Remember(const QStringList& sentLists, const std::vector<std::string>& notSentTo);

    static QString Path();
};

}  // namespace quillpost

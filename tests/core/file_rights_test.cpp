// The rights a finished file gets, as arithmetic: every case here holds
// for any user, where the same cases through real files need root to make
// the replaced file someone else's (line_file_writer_posix_test.cpp).

#include "platform/file_rights.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <sstream>
#include <string>

namespace tesvon::platform {
namespace {

using Tag = AclEntry::Tag;

// An ACL from the short text form, entries apart by spaces:
// "user::rw- user:4242:r-- group::r-- mask::rw- other::---".
Acl AclOf(const std::string& text) {
  Acl acl;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const std::size_t first = word.find(':');
    const std::size_t second = word.find(':', first + 1);
    const std::string kind = word.substr(0, first);
    const std::string id = word.substr(first + 1, second - first - 1);
    const std::string rights = word.substr(second + 1);
    AclEntry e;
    if (kind == "user") e.tag = id.empty() ? Tag::Owner : Tag::User;
    if (kind == "group") e.tag = id.empty() ? Tag::OwningGroup : Tag::Group;
    if (kind == "mask") e.tag = Tag::Mask;
    if (kind == "other") e.tag = Tag::Others;
    e.id = id.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(id));
    e.rights =
        (rights[0] == 'r' ? 4u : 0u) | (rights[1] == 'w' ? 2u : 0u) | (rights[2] == 'x' ? 1u : 0u);
    acl.push_back(e);
  }
  return acl;
}

// The short text form of an ACL, for messages.
std::string TextOf(const Acl& acl) {
  std::string text;
  for (const AclEntry& e : acl) {
    const bool named = e.tag == Tag::User || e.tag == Tag::Group;
    text += e.tag == Tag::Owner || e.tag == Tag::User          ? "user:"
            : e.tag == Tag::OwningGroup || e.tag == Tag::Group ? "group:"
            : e.tag == Tag::Mask                               ? "mask:"
                                                               : "other:";
    text += (named ? std::to_string(e.id) : "") + ":";
    text += (e.rights & 4 ? "r" : "-");
    text += (e.rights & 2 ? "w" : "-");
    text += (e.rights & 1 ? "x" : "-");
    text += " ";
  }
  return text;
}

std::string Octal(std::uint32_t mode) {
  std::ostringstream text;
  text << "0" << std::oct << mode;
  return text.str();
}

// The ACL that says what a mode says and no more.
Acl AclOfMode(std::uint32_t mode) {
  return {{Tag::Owner, 0, (mode >> 6) & 7},
          {Tag::OwningGroup, 0, (mode >> 3) & 7},
          {Tag::Others, 0, mode & 7}};
}

constexpr OwnersKept Both{true, true};
constexpr OwnersKept OwnerOnly{true, false};
constexpr OwnersKept GroupOnly{false, true};
constexpr OwnersKept Neither{false, false};

TEST(FileRightsTest, AModeIsNarrowedSoThatNoOneGainsAccess) {
  const struct {
    const char* name;
    std::uint32_t mode;
    OwnersKept kept;
    std::uint32_t expected;
  } cases[] = {
      {"both kept: as it was, special bits too", 07664, Both, 07664},
      // The new group's members would read what only the old group's could.
      {"group readable, group not kept", 0640, OwnerOnly, 0600},
      // The old group's members, now others, would read what they could not.
      {"group shut out, group not kept", 0604, OwnerOnly, 0600},
      {"others have more than the group, group not kept", 0617, OwnerOnly, 0611},
      {"group and others alike, group not kept", 0644, OwnerOnly, 0644},
      // The old owner, now in the group or among others, had only read.
      {"owner reads only, owner not kept", 0466, GroupOnly, 0444},
      {"owner has least of all, owner not kept", 0177, GroupOnly, 0111},
      {"owner and group not kept", 0466, Neither, 0444},
      {"owner and group not kept, all read", 0644, Neither, 0644},
      {"both narrowings at once", 0576, Neither, 0544},
      // Each special bit goes with what it names; the sticky bit is the
      // folder's business and stays.
      {"set-group-ID, group not kept", 06755, OwnerOnly, 04755},
      {"set-user-ID, owner not kept", 06755, GroupOnly, 02755},
      {"both set-IDs, neither kept", 07755, Neither, 01755},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Octal(NarrowedMode(c.mode, c.kept)), Octal(c.expected)) << c.name;
  }
}

TEST(FileRightsTest, EveryModeIsKeptOrNarrowedNeverWidened) {
  for (std::uint32_t mode = 0; mode <= 07777; ++mode) {
    SCOPED_TRACE(Octal(mode));
    EXPECT_EQ(NarrowedMode(mode, Both), mode);
    for (const OwnersKept kept : {OwnerOnly, GroupOnly, Neither}) {
      const std::uint32_t narrowed = NarrowedMode(mode, kept);
      EXPECT_EQ(narrowed & ~mode, 0u) << Octal(narrowed);
      // The owner class keeps what it had, whoever is in it now.
      EXPECT_EQ(narrowed & 0700, mode & 0700) << Octal(narrowed);
    }
  }
}

TEST(FileRightsTest, AnAclIsNarrowedEntryByEntryAndItsMaskStays) {
  const struct {
    const char* name;
    const char* acl;
    OwnersKept kept;
    const char* expected;
  } cases[] = {
      {"both kept: as it was",
       "user::r-- user:4242:rwx group::rwx group:4444:rwx mask::rwx other::rwx", Both,
       "user::r-- user:4242:rwx group::rwx group:4444:rwx mask::rwx other::rwx"},
      // The owning group gets no more than others and any named group had;
      // others no more than the old owning group.
      {"group not kept", "user::rw- user:4242:rw- group::r-- group:4444:r-- mask::rw- other::---",
       OwnerOnly, "user::rw- user:4242:rw- group::--- group:4444:r-- mask::rw- other::---"},
      {"the owning group had the most, group not kept",
       "user::rw- group::rw- group:4444:-w- mask::rw- other::r--", OwnerOnly,
       "user::rw- group::--- group:4444:-w- mask::rw- other::r--"},
      {"what every named group had, group not kept",
       "user::rwx group::rwx group:4444:rw- group:4545:r-x mask::rwx other::rwx", OwnerOnly,
       "user::rwx group::r-- group:4444:rw- group:4545:r-x mask::rwx other::rwx"},
      // Every entry but the owner's and the mask gets no more than the old
      // owner had, named ones too.
      {"owner not kept", "user::r-- user:4242:rwx group::rw- group:4444:r-x mask::rwx other::rw-",
       GroupOnly, "user::r-- user:4242:r-- group::r-- group:4444:r-- mask::rwx other::r--"},
      {"neither kept", "user::r-x group::rwx group:4444:r-x mask::rwx other::r--", Neither,
       "user::r-x group::r-- group:4444:r-x mask::rwx other::r--"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextOf(NarrowedAcl(AclOf(c.acl), c.kept)), TextOf(AclOf(c.expected))) << c.name;
  }
}

TEST(FileRightsTest, AnAclOfAModeAloneIsNarrowedAsTheModeIs) {
  for (std::uint32_t mode = 0; mode <= 0777; ++mode) {
    for (const OwnersKept kept : {Both, OwnerOnly, GroupOnly, Neither}) {
      EXPECT_EQ(TextOf(NarrowedAcl(AclOfMode(mode), kept)),
                TextOf(AclOfMode(NarrowedMode(mode, kept))))
          << Octal(mode) << " owner kept " << kept.owner << ", group kept " << kept.group;
    }
  }
}

TEST(FileRightsTest, WhatAnAclSaysBeyondAMode) {
  const struct {
    const char* acl;
    bool more;
  } cases[] = {
      {"", false},
      {"user::rwx group::r-x other::---", false},
      {"user::rwx user:4242:r-- group::r-x mask::r-x other::---", true},
      {"user::rwx group::r-x group:4444:r-- mask::r-x other::---", true},
      {"user::rwx group::r-x mask::r-x other::---", true},
  };
  for (const auto& c : cases) EXPECT_EQ(SaysMoreThanMode(AclOf(c.acl)), c.more) << c.acl;
}

TEST(FileRightsTest, ANewFileTakesItsFoldersDefaultAclCutAsTheSystemCutsIt) {
  const struct {
    const char* name;
    const char* folderDefault;
    const char* expected;
  } cases[] = {
      // The mask stands for the owning group, which keeps its x; the named
      // entries stay whole, under the mask.
      {"with a mask", "user::rwx user:4242:rwx group::r-x group:4444:rwx mask::rwx other::r-x",
       "user::rw- user:4242:rwx group::r-x group:4444:rwx mask::rw- other::r--"},
      {"without a mask", "user::rwx group::rwx other::r-x", "user::rw- group::rw- other::r--"},
      {"nothing to cut", "user::rw- group::r-- other::---", "user::rw- group::r-- other::---"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextOf(NewFileAcl(AclOf(c.folderDefault))), TextOf(AclOf(c.expected))) << c.name;
  }
}

}  // namespace
}  // namespace tesvon::platform

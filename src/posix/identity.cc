#include "posix/identity.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zolt {
namespace {

int Failed(const char* step, int error, std::string& failure) {
  failure = std::string(step) + ": " + std::strerror(error);
  return error;
}

// True when the process is `uid` and `gid` through and through, in no other group.
bool IsOnly(uid_t uid, gid_t gid) {
  uid_t real = 0;
  uid_t effective = 0;
  uid_t saved = 0;
  gid_t realGroup = 0;
  gid_t effectiveGroup = 0;
  gid_t savedGroup = 0;
  if (::getresuid(&real, &effective, &saved) != 0 || ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0) {
    return false;
  }
  return real == uid && effective == uid && saved == uid && realGroup == gid && effectiveGroup == gid &&
         savedGroup == gid && ::getgroups(0, nullptr) == 0;
}

}  // namespace

int TakeIdentity(uid_t uid, gid_t gid, std::string& failure) {
  // In this order: once the user is no longer root, neither the groups nor
  // the group can be changed.
  if (::setgroups(0, nullptr) != 0) return Failed("setgroups", errno, failure);
  if (::setgid(gid) != 0) return Failed("setgid", errno, failure);
  if (::setuid(uid) != 0) return Failed("setuid", errno, failure);
  if (!IsOnly(uid, gid)) return Failed("the identity taken", EPERM, failure);
  if (::setuid(0) == 0 || ::seteuid(0) == 0) return Failed("root could be taken back", EPERM, failure);
  return 0;
}

}  // namespace zolt

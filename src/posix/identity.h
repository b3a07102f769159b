// The process's identity, for a run by root that must do no more than the
// board's owner may.
#pragma once

#include <sys/types.h>

#include <string>

namespace zolt {

// Makes the process `uid` and `gid` for good: no supplementary groups, then
// the group, then the user (real, effective and saved alike), and checks that
// root cannot be taken back. Returns 0, or the error code of the step that
// failed, which `failure` names with the system's words for the error. After
// a failure the process may be root still: it must end without touching the
// board. REQUIRES: the process is root; `uid` is not 0.
int TakeIdentity(uid_t uid, gid_t gid, std::string& failure);

}  // namespace zolt

/*
 * Decides, for each file operation it is asked about, whether that operation goes on or reports a
 * chosen error. A plan text is parsed into rules by parseFaultPlan and installed by setFaultPlan;
 * plannedFault then tests the rules in order and keeps a count of matches for each. The rules,
 * their counts, the operation counter and the pause action are process-wide variables with no
 * locking. The counter and the pause action are set separately and survive a change of plan.
 */
#include "fault_plan.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

namespace kartuvo::platform {

namespace {

std::vector<FaultRule> faultRules;
// Runs parallel to faultRules: entry i counts the matches of rule i, so both must be replaced
// together.
std::vector<int> faultCounts;
// Not owned: the variable pointed to must outlive the counting, or be detached with nullptr first.
std::uint64_t* operationCounter = nullptr;
void (*pauseAction)() = nullptr;

}  // namespace

bool faultPlanActive() { return operationCounter != nullptr || !faultRules.empty(); }

// The first rule that fires decides, and later rules neither see nor count that operation. A rule
// that matches but is not yet at its nth match lets the search go on.
int plannedFault(FileOp op, const std::string& path, Access access) {
  if (operationCounter) ++*operationCounter;
  for (std::size_t i = 0; i < faultRules.size(); ++i) {
    const FaultRule& rule = faultRules[i];
    if (rule.op != op && rule.op != FileOp::Any) continue;
    if (!rule.pathPart.empty() && path.find(rule.pathPart) == std::string::npos) continue;
    if (op == FileOp::Open && !rule.anyAccess && rule.access != access) continue;
    ++faultCounts[i];
    // With nth 2, the first match passes, the second fires and the third passes again, because the
    // count has moved beyond 2.
    if (rule.nth == 0 || faultCounts[i] == rule.nth) {
      // kKillRun: the front ends the run at this very moment, before the
      // operation is done.
      if (rule.error == kPauseRun) {
        if (pauseAction) pauseAction();
        // A pause also ends the search, so a later rule cannot fail the same operation.
        return 0;
      }
      return rule.error;
    }
  }
  return 0;
}

void countOperations(std::uint64_t* counter) { operationCounter = counter; }

void setPauseAction(void (*action)()) { pauseAction = action; }

void setFaultPlan(std::vector<FaultRule> rules) {
  faultRules = std::move(rules);
  faultCounts.assign(faultRules.size(), 0);
}

bool parseFaultPlan(const std::string& text, std::vector<FaultRule>& rules) {
  static const std::map<std::string, FileOp> ops = {
      {"open", FileOp::Open},     {"read", FileOp::Read},     {"write", FileOp::Write},
      {"length", FileOp::Length}, {"truncate", FileOp::Truncate}, {"sync", FileOp::Sync},
      {"close", FileOp::Close},   {"rename", FileOp::Rename}, {"remove", FileOp::Remove},
      {"list", FileOp::List},     {"stat", FileOp::Stat},     {"chmod", FileOp::Chmod},
      {"chown", FileOp::Chown},
      {"lock", FileOp::Lock},     {"readdir", FileOp::ReadDir}, {"fstat", FileOp::Fstat},
      {"mkdir", FileOp::MakeFolder}, {"any", FileOp::Any}};
  static const std::map<std::string, int> errors = {
      {"ENOENT", ENOENT}, {"ENOTDIR", ENOTDIR}, {"EACCES", EACCES}, {"EPERM", EPERM},
      {"EROFS", EROFS},   {"ENOSPC", ENOSPC},   {"EMFILE", EMFILE},
#ifdef EDQUOT
      {"EDQUOT", EDQUOT},  // no such errno on Windows
#endif
      {"ENFILE", ENFILE}, {"EINVAL", EINVAL},   {"ENAMETOOLONG", ENAMETOOLONG},
      {"EIO", EIO},       {"EISDIR", EISDIR},   {"EBUSY", EBUSY},   {"EXDEV", EXDEV},
      {"ENOMEM", ENOMEM}, {"ETXTBSY", ETXTBSY}, {"EWOULDBLOCK", EWOULDBLOCK}, {"ENOLCK", ENOLCK},
      {"EOPNOTSUPP", EOPNOTSUPP}, {"EBADF", EBADF}, {"ENOSYS", ENOSYS}, {"EEXIST", EEXIST},
      {"KILL", kKillRun},     {"PAUSE", kPauseRun}};
  rules.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? text.size() : comma + 1;
    // The last "=" is the separator, so a path part may itself contain one.
    std::size_t equals = item.rfind('=');
    if (equals == std::string::npos) return false;
    auto error = errors.find(item.substr(equals + 1));
    if (error == errors.end()) return false;
    std::string head = item.substr(0, equals);
    FaultRule rule;
    rule.error = error->second;
    if (std::size_t hash = head.find('#'); hash != std::string::npos) {
      rule.nth = std::atoi(head.c_str() + hash + 1);
      // Zero is refused here because in a rule it means every match; atoi also gives 0 for text
      // without a number.
      if (rule.nth <= 0) return false;
      head.erase(hash);
    }
    if (std::size_t at = head.find('@'); at != std::string::npos) {
      rule.pathPart = head.substr(at + 1);
      head.erase(at);
    }
    // The path part is already gone, so a colon inside it, as in a drive letter, is not taken for
    // an access mode.
    if (std::size_t colon = head.find(':'); colon != std::string::npos) {
      std::string access = head.substr(colon + 1);
      head.erase(colon);
      rule.anyAccess = false;
      if (access == "r") rule.access = Access::ReadOnly;
      else if (access == "w") rule.access = Access::WriteOnly;
      else if (access == "rw") rule.access = Access::ReadWrite;
      else return false;
    }
    auto op = ops.find(head);
    if (op == ops.end()) return false;
    rule.op = op->second;
    rules.push_back(rule);
  }
  return true;
}

}  // namespace kartuvo::platform

#pragma once

#include "platform/firewall/command.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace fwtest {

// Replaces the namespace's whole ruleset with `text` (nft syntax). Call only inside the test's
// own network namespace, through ASSERT_NO_FATAL_FAILURE.
inline void LoadRuleset(const std::string& text) {
    vxtest::ScratchDir dir;
    vxtest::WriteFile(dir / "ruleset.nft", "flush ruleset\n" + text);
    const firewall::CommandResult loaded =
        firewall::RunCommand({"nft", "-f", (dir / "ruleset.nft").string()});
    ASSERT_TRUE(loaded.Ok()) << loaded.Complaint() << "\n" << text;
}

// The ruleset as nft prints it, without handles: equal text means an equal ruleset.
inline std::string ListRuleset() {
    return firewall::RunCommand({"nft", "list", "ruleset"}).out;
}

// An input chain that drops what is new and accepts the rest of a connection, with `rules` first.
inline std::string DroppingInput(const std::string& rules = "", const std::string& family = "inet") {
    return "table " + family +
           " filter {\n chain input {\n  type filter hook input priority 0; policy drop;\n" +
           "  ct state established,related accept\n" + rules + " }\n}\n";
}

} // namespace fwtest

/*
 * Holds scenario source texts and turns them into binary files with the project's assembler. The
 * shared texts can each yield a plain and a scrambled file, while CompiledSeeds does the same
 * plain assembly for texts supplied by a target. The two differ on failure: the shared list skips
 * a text, CompiledSeeds traps.
 */
#include "support/ScenarioSeeds.h"

#include <cstdint>

#include "scenario/SnrKeyStream.h"
#include "tools/SnrAssembler.h"

namespace fuzz {

std::vector<std::string> ScenarioSeedTexts()
{
    // Adjacent literals join into one text, and only the comma after a text's last line separates
    // it from the next; dropping one would merge two seeds. In the MSG line the single-backslash
    // \x escapes become raw bytes here, while the doubled backslashes reach the assembler as
    // written.
    return {
        "start:\n"
        "@opening:\n"
        "    LPT @opening\n"
        "    MOV 10, 0\n"
        "loop:\n"
        "    MOV 10, ($10 + 1)\n"
        "    IF $10, \"<\", 3, loop\n"
        "    MSG \"\xE5\x90\x8D\xE5\x89\x8D\", \"\", \"\xE3\x81\x93\xE3\x82\x93&{0}\\n&\\x81\"\n"
        "    JP start\n"
        "    END\n",

        ".labels second first\n"
        "first:\n"
        "    MOV 3, [$10 2 * 1 + 7 % -1:5]\n"
        "    OP1234 &3, ?7, <03 41 00>, (-(2 - $4) * 3 / 0)\n"
        ".loadpoint 5 deep\n"
        "second:\n"
        "    MOV 1, 0xFFFFFFFF\n"
        ".label late 3\n"
        ".bytes 01 00 09 00 01\n",

        "SETUP 1, 0, \"CONFMES0\"\n"
        "SETUP 1, 5, \"PARTS\"\n"
        "SETUP 1, 10, 1\n"
        "SETUP 1, 20, 100, 280\n"
        "SETUP 1, 30, 0, 1, 2, 3, 4\n"
        "SETUP 1, 40, 0, -1, -1, 1, 1, 1\n"
        "SETUP 3, 20, \"WINDOW\", 16, 400\n",

        "SETUP 100, 0, 2, 0, \"CG01A\", \"CG01B\"\n"
        "SETUP 100, 0, 1, 3, \"CG02\"\n"
        "SETUP 101, 0, 0, \"SCENE01\"\n"
        "SETUP 101, 0, 19, \"SCENE02.PXS\"\n",

        ".scramble\n"
        "@a:\n"
        "@b:\n"
        "    MOV 2, 1\n"
        "    END\n",
    };
}

std::vector<std::string> ScenarioSeedFiles(bool scrambled)
{
    std::vector<std::string> files;
    for (const std::string& text : ScenarioSeedTexts()) {
        SnrAssembly assembly;
        std::string error;
        // The result may therefore hold fewer files than there are texts.
        if (!AssembleScenario(text, assembly, error)) continue;
        files.push_back(assembly.image);
        if (scrambled) {
            // SnrScramble works in place, so it gets a copy. Each scrambled file directly follows
            // its plain one.
            std::string s = assembly.image;
            SnrScramble(reinterpret_cast<uint8_t*>(s.data()), s.size(), SnrGameKey());
            files.push_back(s);
        }
    }
    return files;
}

std::vector<std::string> CompiledSeeds(std::initializer_list<const char*> texts)
{
    std::vector<std::string> files;
    for (const char* text : texts) {
        SnrAssembly assembly;
        std::string error;
        if (!AssembleScenario(text, assembly, error)) __builtin_trap();
        files.push_back(assembly.image);
    }
    return files;
}

}  // namespace fuzz

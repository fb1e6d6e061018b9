// The bytes vartel is expected to write, built up from its screen pieces.
#pragma once

#include <string>

namespace screens {

inline const std::string clear = "\033[H\033[2J\033[3J";
inline const std::string rule = "---- ---- ---- ----\n";
inline const std::string head = clear + rule + "vartel\n" + rule;
inline const std::string menu = head + "Enter funct:\n" + "1.\tFind MPH\n" + "2. \tFind KMPH\n" + "Choose 1 or 2: ";
inline const std::string invalid_funct = "\t**** Invalid funct ****\n\n";
inline const std::string invalid_speed = "\t**** Invalid speed ****\n\n";

// The finding label of a choice: "MPH", "KMPH" or "error".
inline std::string finding(const std::string& label) { return "Finding: " + label + "\n" + rule; }

// Animation frame 1 to 4: the menu lines left in it lose one line a frame.
inline std::string frame(int number, const std::string& label) {
    const std::string menu_lines[] = {"Enter funct: \n", "1.\tFind MPH\n", "2.\tFind KMPH\n"};
    std::string text = head;
    for (int line = 0; line < 4 - number; ++line) {
        text += menu_lines[line];
    }
    return text + finding(label);
}

inline std::string frames(const std::string& label) {
    return frame(1, label) + frame(2, label) + frame(3, label) + frame(4, label);
}

// The label text and the prompt of the speed that a choice reads.
struct Unit {
    std::string label;
    std::string prompt;
};
inline const Unit kmph{"KMPH:\t", "Enter KMPH:\t"};
inline const Unit mph{"MPH:\t", "Enter MPH:\t"};

// Choice 1 reads km/h and finds mph; choice 2 the other way round.
struct Choice {
    std::string typed;
    std::string finding_label;
    Unit from;
    Unit to;
};
inline const Choice find_mph{"1", "MPH", kmph, mph};
inline const Choice find_kmph{"2", "KMPH", mph, kmph};

// Everything written up to and including the speed prompt.
inline std::string up_to_speed_prompt(const Choice& choice) {
    return menu + frames(choice.finding_label) + choice.from.prompt;
}

// A whole run that converts `value` (as shown) into `result` (as shown).
inline std::string conversion(const Choice& choice, const std::string& value, const std::string& result) {
    return up_to_speed_prompt(choice) + head + finding(choice.finding_label) + choice.from.label + value + "\n" + rule +
           choice.to.label + result + "\n" + rule + "\n";
}

// A whole run whose speed read stored no speed.
inline std::string no_speed(const Choice& choice) {
    return up_to_speed_prompt(choice) + head + finding(choice.finding_label) + invalid_speed;
}

// A whole run with a choice that is neither 1 nor 2.
inline std::string no_choice() { return menu + frames("error") + invalid_funct; }

}  // namespace screens

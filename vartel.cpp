// vartel: converts one speed between kilometres per hour and miles per hour.
//
// One run: the menu screen, the choice, a short collapse animation, one speed,
// then the value read and its conversion. Every screen starts from a cleared
// terminal and the title banner; all output goes through std::cout in its
// default state, so the C library's buffering decides when it shows.

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <limits>

// A product beyond the float range must narrow to an infinity, as IEEE 754 says.
static_assert(std::numeric_limits<float>::is_iec559);

namespace {

int funct = 0;
float kmph = 0;
float mph = 0;

constexpr double kmph2mph_factor = 0.6214;
constexpr double mph2kmph_factor = 1.609344;

// The finding label of a choice: 1 and 2 name their own, any other is "error".
constexpr std::array<const char*, 3> _finding{"error", "MPH", "KMPH"};

constexpr const char* rule_line = "---- ---- ---- ----\n";
constexpr const char* closing_rule_line = "---- ---- ---- ----\n\n";

constexpr useconds_t frame_pause = 20000;

}  // namespace

void clear_screen() { std::cout << "\033[H\033[2J\033[3J"; }

void splash() {
    std::cout << rule_line;
    std::cout << "vartel\n";
    std::cout << rule_line;
}

void finding() {
    const bool known = funct == 1 || funct == 2;
    std::cout << "Finding: " << _finding[known ? static_cast<std::size_t>(funct) : 0] << "\n";
    std::cout << rule_line;
}

// The menu lines of the animation frames; their blanks differ from the menu screen's.
void options_0() { std::cout << "Enter funct: \n"; }
void options_1() { std::cout << "1.\tFind MPH\n"; }
void options_2() { std::cout << "2.\tFind KMPH\n"; }
// The choice prompt as a piece of its own; no screen uses it.
void options_3() { std::cout << "Choose 1 or 2: "; }

void get_funct() {
    std::cout << "Enter funct:\n";
    std::cout << "1.\tFind MPH\n";
    std::cout << "2. \tFind KMPH\n";
    std::cout << "Choose 1 or 2: ";
    std::cin >> funct;
}

// Four frames, each a whole screen with one menu line fewer than the one
// before, the lowest going first; a pause stands only between two frames.
void collapse_0() {
    constexpr std::array menu_lines{options_0, options_1, options_2};
    for (auto shown = menu_lines.size();; --shown) {
        clear_screen();
        splash();
        for (std::size_t line = 0; line < shown; ++line) {
            menu_lines[line]();
        }
        finding();
        if (shown == 0) {
            return;
        }
        usleep(frame_pause);
    }
}

void get_kmph() {
    std::cout << "Enter KMPH:\t";
    std::cin >> kmph;
}

void get_mph() {
    std::cout << "Enter MPH:\t";
    std::cin >> mph;
}

void found_kmph() {
    clear_screen();
    splash();
    finding();
    std::cout << "KMPH:\t" << kmph << "\n";
    std::cout << rule_line;
}

void found_mph() {
    clear_screen();
    splash();
    finding();
    std::cout << "MPH:\t" << mph << "\n";
    std::cout << rule_line;
}

// The product is formed in double and only then narrowed to float.
void kmph2mph() {
    mph = static_cast<float>(kmph * kmph2mph_factor);
    std::cout << "MPH:\t" << mph << "\n";
    std::cout << closing_rule_line;
}

void mph2kmph() {
    kmph = static_cast<float>(mph * mph2kmph_factor);
    std::cout << "KMPH:\t" << kmph << "\n";
    std::cout << closing_rule_line;
}

// A speed read that failed stored nothing the user typed (text that is no
// number, a number beyond the float range, or no input left), so there is
// nothing to convert.
void invalid_speed() {
    clear_screen();
    splash();
    finding();
    std::cout << "\t**** Invalid speed ****\n\n";
}

int main() {
    clear_screen();
    splash();
    get_funct();
    collapse_0();
    bool converted = false;
    if (funct == 1) {
        get_kmph();
        if (std::cin.fail()) {
            invalid_speed();
        } else {
            found_kmph();
            kmph2mph();
            converted = true;
        }
    } else if (funct == 2) {
        get_mph();
        if (std::cin.fail()) {
            invalid_speed();
        } else {
            found_mph();
            mph2kmph();
            converted = true;
        }
    } else {
        std::cout << "\t**** Invalid funct ****\n\n";
    }
    // A write that failed earlier left the stream failed; the flush is the
    // last write that can fail.
    std::cout.flush();
    return converted && !std::cout.fail() ? EXIT_SUCCESS : EXIT_FAILURE;
}

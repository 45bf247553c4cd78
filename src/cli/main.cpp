#include <iostream>

int main() {
    std::cerr << "not yet\n";
    return 2;
}

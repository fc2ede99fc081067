// Prints what get_local_ip finds, so a test can run the probe inside another network namespace.
#include <iostream>

#include "shell/local_ip.h"

int main() { std::cout << zovan::shell::get_local_ip() << '\n'; }

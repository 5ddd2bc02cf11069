// Entry point (the terminal backend is wired in here).
#include "shell/app.h"

int main() { return 0; }

// The client's shader helper, as the client's program runs it when started with the
// helper's argument.
#include "player/VideoShaderWarmup.h"

int main(int argc, char **argv) {
    return VideoShaderWarmup::helperMain(argc, argv);
}

// A module with a thread-local block of its own, as the plug-in modules have: glibc allocates such a
// block with malloc when a thread first touches it.
extern "C" __attribute__ ((visibility ("default"))) char* qrvTouchThreadLocalBlock();

thread_local char block[100] = { 1 };

char* qrvTouchThreadLocalBlock()
{
    return block;
}

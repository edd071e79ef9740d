// Keeps the core library non-empty while its first sources are written.
namespace torvix::details { int coreLibraryVersion() { return 1; } }

// Included where it is needed: read like any other file of src.
inline void Elsewhere() { std::thread([] {}).join(); }

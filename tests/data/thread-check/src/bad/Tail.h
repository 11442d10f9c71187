// Its last line goes on: what follows it is still this file's.
#define LAST QThreadPool \

/* A small shared library that the native call tests load and call: it
   reports exactly what it received, writes into the buffers it is given and
   calls back into the program. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

int tl_answer(void) { return 42; }

const char* tl_greeting(void) { return "abc"; }

const char* tl_null_text(void) { return NULL; }

double tl_half(double x) { return x / 2; }

/* Takes the low 16 bits of the whole value it is given, as a routine taking
   a short does when the value is passed whole. Declared with a wide
   parameter: some compilers leave the widening of a short to the caller and
   would return the whole value unchanged. */
int tl_short(long x) { return (short)x; }

double tl_scaled(double x, int k) { return x * k; }

/* Upper-cases the buffer in place and returns its length. */
int tl_upcase(char* text) {
    int n = 0;
    for (; text[n]; ++n) text[n] = (char)toupper((unsigned char)text[n]);
    return n;
}

/* Every conversion of the general calling form, as text. */
const char* tl_describe(unsigned char b, short s, int i, unsigned short w, float f, float d, const char* t) {
    static char out[200];
    snprintf(out, sizeof out, "%u %d %d %u %.3f %.3f %s", b, s, i, w, f, d, t);
    return out;
}

/* Upper-cases its copy of the text: the caller's text must not change. */
int tl_touch(char* text, int a, int b) {
    tl_upcase(text);
    return a + b;
}

int tl_sum20(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10, int a11,
             int a12, int a13, int a14, int a15, int a16, int a17, int a18, int a19, int a20) {
    return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 +
           11 * a11 + 12 * a12 + 13 * a13 + 14 * a14 + 15 * a15 + 16 * a16 + 17 * a17 + 18 * a18 +
           19 * a19 + 20 * a20;
}

static int counter;
void tl_bump(void) { ++counter; }
void tl_add(int n) { counter += n; }
int tl_count(void) { return counter; }

/* Callbacks of every arity the engine provides. */
int tl_call0(int (*cb)(void)) { return cb(); }
int tl_apply2(int (*cb)(int, int), int a, int b) { return cb(a, b); }
int tl_call6(int (*cb)(int, int, int, int, int, int)) { return cb(1, 2, 3, 4, 5, 6); }
/* Calls back twice; the second result is returned. */
int tl_twice1(int (*cb)(int), int a, int b) {
    cb(a);
    return cb(b);
}

/* A record laid out as Byte, Double, FixedString 3 (12 bytes, no gaps). */
double tl_record(const unsigned char* rec) {
    double d;
    memcpy(&d, rec + 1, sizeof d);
    return rec[0] * 1000.0 + d + (rec[9] == 'x' ? 0.5 : 0);
}

/* Fills an Integer array of n elements with 10, 20, 30 ... */
void tl_fill(int* values, int n, int unused) {
    (void)unused;
    for (int k = 0; k < n; ++k) values[k] = 10 * (k + 1);
}

double tl_float(float f) { return f; }

/* wordcount: count the lines, words and bytes of the files named */
#include <stdio.h>
#include <ctype.h>

struct counts {
	long lines;
	long words;
	long bytes;
};

static void count_stream(FILE *in, struct counts *c)
{
	/* An int, so that EOF stays distinct from every byte value getc returns. */
	int ch, in_word = 0;

	while ((ch = getc(in)) != EOF) {
		c->bytes++;
		if (ch == '\n')
			c->lines++;
		/* A word counts at its first byte: "ab c" plus a newline gives 1 line, 2 words, 5 bytes. */
		if (isspace(ch))
			in_word = 0;
		else if (!in_word) {
			in_word = 1;
			c->words++;
		}
	}
}

static void print_counts(const struct counts *c, const char *name)
{
	printf("%7ld %7ld %7ld %s\n", c->lines, c->words, c->bytes, name);
}

int main(int argc, char **argv)
{
	struct counts total = {0, 0, 0};
	int i;

	for (i = 1; i < argc; i++) {
		struct counts c = {0, 0, 0};
		FILE *in = fopen(argv[i], "r");

		if (in == NULL) {
			perror(argv[i]);
			continue;
		}
		count_stream(in, &c);
		fclose(in);
		print_counts(&c, argv[i]);
		total.lines += c.lines;
		total.words += c.words;
		total.bytes += c.bytes;
	}
	/* With one name the total would only repeat that file's line. */
	if (argc > 2)
		print_counts(&total, "total");
	return 0;
}

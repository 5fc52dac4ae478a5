// Answers the native side read for a page as it served it (the main page's boot commands), in a
// JSON data block of the page. Each is taken once, by the first call of its command; a page
// served without them asks the native side as usual.

/** The data block's id (the native side's `served_answers_id`). */
export const SERVED_ANSWERS_ID = 'tallora-served-answers';

/** One command's answer as the bridge gives it: [ok, value]. */
export type ServedAnswer = readonly [ok: boolean, value: unknown];

let served: Map<string, ServedAnswer> | undefined;

/** The answers in `text`, a JSON object from command name to [ok, value]; malformed ones are left out. */
export function parseServedAnswers(text: string): Map<string, ServedAnswer> {
  const answers = new Map<string, ServedAnswer>();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return answers;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return answers;
  for (const [command, answer] of Object.entries(parsed)) {
    if (Array.isArray(answer) && answer.length === 2 && typeof answer[0] === 'boolean') {
      answers.set(command, [answer[0], answer[1]]);
    }
  }
  return answers;
}

/**
 * The served answer of `command`, taken: a later call asks the native side. Read from the page
 * on the first use; the block leaves the page then.
 */
export function takeServedAnswer(
  command: string,
  page: Document | undefined = globalThis.document,
): ServedAnswer | undefined {
  if (!served) {
    const block = page?.getElementById(SERVED_ANSWERS_ID);
    served = block ? parseServedAnswers(block.textContent ?? '') : new Map();
    block?.remove();
  }
  const answer = served.get(command);
  served.delete(command);
  return answer;
}

/** Forgets what was read (tests). */
export function resetServedAnswers(): void {
  served = undefined;
}

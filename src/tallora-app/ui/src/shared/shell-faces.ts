// The embedded faces the shell is first laid out in. Until a face of a stack has loaded, WebKit
// falls back through the rest of the stack and asks fontconfig for each family the machine lacks,
// at each size and weight in use: far longer than the wait for the faces themselves.

/** The faces that lead the default interface and display stacks (one variable file each). */
export const SHELL_FACES: readonly string[] = ['1em "Tallora Sans"', '1em "Tallora Serif"'];

/**
 * Settles once every face in `faces` has loaded or failed to, or after `limitMs`, whichever comes
 * first: a face that never arrives must not keep the window from starting.
 */
export function whenFacesLoaded(
  fonts: Pick<FontFaceSet, 'load'>,
  faces: readonly string[],
  limitMs: number,
): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limitMs);
  });
  const loads = Promise.allSettled(faces.map((face) => fonts.load(face))).then(() => undefined);
  return Promise.race([loads, limit]).finally(() => clearTimeout(timer));
}

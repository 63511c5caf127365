// Type declarations of checks.js, the checks a desk makes on a read card.

/** The codes of the findings, stable for programs. */
export declare const FINDING_CODES: Readonly<{
  Expired: 'Expired';
  ExpiresSoon: 'ExpiresSoon';
  NotYetValid: 'NotYetValid';
  BadCheckDigit: 'BadCheckDigit';
  BirthDateMismatch: 'BirthDateMismatch';
  SexMismatch: 'SexMismatch';
  BadNumber: 'BadNumber';
}>;

export type FindingCode = (typeof FINDING_CODES)[keyof typeof FINDING_CODES];

/** How many days before its last day of validity a card is said to expire soon. */
export declare const EXPIRES_SOON_DAYS: number;

/** The end date of a card valid without end. */
export declare const WITHOUT_END: '长期';

/** One thing the desk should know about the card, in Chinese and English. */
export interface Finding {
  code: FindingCode;
  zh: string;
  en: string;
}

/** The ISO 7064 MOD 11-2 check character ("0" to "9" or "X") of the first 17 digits. */
export declare function checkCharacter(digits17: string): string;

/**
 * The checks a desk makes on a read card: its validity on `today` (a Date, read as a local
 * calendar day, or "YYYY-MM-DD"; default today) and its number against its own fields.
 */
export declare function checkCard(
  card: { kind: string; fields: Record<string, string | number> } | null | undefined,
  today?: Date | string,
): Finding[];

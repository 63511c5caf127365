// Type declarations of idmod.js, the client for the Idmod reader service.

/** The service's address when nothing else is said. */
export declare const DEFAULT_BASE_URL: string;

/** Codes this client gives itself when the service never answered with its own error object. */
export declare const CLIENT_CODES: Readonly<{
  ServiceUnreachable: 'ServiceUnreachable';
  BadResponse: 'BadResponse';
}>;

export interface ServiceStatus {
  service: { version: string };
  /** null when the service could not load the library. */
  library: { version: number; versionText: string } | null;
  modules: { reader: boolean; photo: boolean };
  reader: { port: number | null; open: boolean };
  securityModuleId: string | null;
  cardPresent: boolean;
}

/** The card kinds, as the service names them. */
export type CardKind = 'resident' | 'foreign-old' | 'permit' | 'foreign-new';

/** A card as the service read it; pictures are Base64 JPEG. */
export interface Card {
  kind: CardKind;
  /** The kind's name for people. */
  title: string;
  /** Every field of the card's kind, named as `read-card --json` names them. */
  fields: Record<string, string | number>;
  /** Base64 JPEG of the holder's photo; null when it did not decode. */
  photo: string | null;
  /** Only when asked for. */
  faces?: { front: string; back: string };
  /** Base64 of the fingerprint block, only when asked for and handed out; null when the card holds none. */
  fingerprint?: string | null;
}

export type CardEventType = 'connected' | 'card-placed' | 'card-read' | 'card-removed' | 'error';

export interface CardEvent {
  type: CardEventType;
  /** With "card-read". */
  card?: Card;
  /** With "error". */
  error?: IdmodError;
  /** With "error": whether the connection is tried again. */
  retrying?: boolean;
}

export interface ClientOptions {
  /** The service's address, default DEFAULT_BASE_URL. */
  baseUrl?: string;
  /** The fetch to use, default the global one. */
  fetch?: typeof fetch;
  /** The EventSource class to listen with, default the global one; null: events are read over fetch. */
  EventSource?: unknown;
}

export interface StatusOptions {
  signal?: AbortSignal;
}

export interface ReadOptions {
  /** 1 to 4, as RDK_Read_Content takes it. */
  mode?: number;
  /** Both faces of the card (mode 1 only). */
  faces?: boolean;
  fingerprint?: boolean;
  signal?: AbortSignal;
}

/** A failure the service reported, or the service out of reach. */
export declare class IdmodError extends Error {
  constructor(
    code: string,
    message: string,
    details?: { moduleCode?: number; httpStatus?: number; libraryStatus?: string | null; cause?: unknown },
  );
  /** The service's code (a status name such as NoCard), or a CLIENT_CODES value. */
  code: string;
  /** The reader module's own result where one decided the failure, else 0. */
  moduleCode: number;
  /** The HTTP status of the answer; 0 when there was none. */
  httpStatus: number;
  /** With ReaderUnavailable: the library's status name behind it. */
  libraryStatus: string | null;
}

export interface Client {
  status(opts?: StatusOptions): Promise<ServiceStatus>;
  readCard(opts?: ReadOptions): Promise<Card>;
  /** Returns the function that stops listening. */
  onCard(callback: (event: CardEvent) => void): () => void;
}

/** Turns the service's error object into an IdmodError; null when the body is not of that shape. */
export declare function errorFromBody(body: unknown, httpStatus: number): IdmodError | null;
/** A data URL for one of the card's Base64 JPEG pictures, for an <img> src. */
export declare function jpegDataUrl(base64: string): string;
/** A client bound to one service address. */
export declare function createClient(options?: ClientOptions): Client;
/** The service's state, from the service at DEFAULT_BASE_URL. */
export declare function status(opts?: StatusOptions): Promise<ServiceStatus>;
/** Reads the card on the reader, through the service at DEFAULT_BASE_URL. */
export declare function readCard(opts?: ReadOptions): Promise<Card>;
/** Listens for cards at the service at DEFAULT_BASE_URL; returns the function that stops listening. */
export declare function onCard(callback: (event: CardEvent) => void): () => void;
/** The checks a desk makes on a read card (checks.js). */
export * from './checks.js';
